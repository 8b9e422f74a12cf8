/* Stand-in for <stdint.h> when the generator runs include/tavo.h through the
 * preprocessor: the real one is full of compiler extensions pycparser does
 * not read. Only the names matter to the generator, which maps each of them
 * to a type of fixed width in every language. */
typedef signed char int8_t;
typedef short int16_t;
typedef int int32_t;
typedef long long int64_t;
typedef unsigned char uint8_t;
typedef unsigned short uint16_t;
typedef unsigned int uint32_t;
typedef unsigned long long uint64_t;
