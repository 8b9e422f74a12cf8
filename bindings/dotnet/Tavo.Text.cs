// Windows-1250 texts in and out of the records' fixed text fields.
//
// Texts that readers fill from printer answers come in the printer's own
// character set, Windows-1250 with the 18 Polish letters at their Mazovia
// code points: GetPrinterString and the records' GetXFromPrinter decode them.
//
// The conversion is done here, from the code page's table, rather than with
// Encoding.GetEncoding(1250): .NET (Core) has that code page only after
// registering CodePagesEncodingProvider, and Mono only with its I18N
// assemblies installed. A character without a Windows-1250 byte is refused,
// never replaced: a fiscal document prints what the program meant or
// nothing.
using System;
using System.Collections.Generic;

namespace Tavo
{
    public static unsafe partial class Cp1250
    {
        private static Dictionary<char, byte> bytesOfChars;

        private static Dictionary<char, byte> BytesOfChars()
        {
            if (bytesOfChars == null)
            {
                var table = new Dictionary<char, byte>();
                for (int i = 0; i < 128; i++) table[HighHalf[i]] = (byte)(0x80 + i);
                bytesOfChars = table;
            }
            return bytesOfChars;
        }

        /// <summary>The Windows-1250 bytes of text; throws ArgumentException for a
        /// character the code page does not have.</summary>
        public static byte[] GetBytes(string text)
        {
            if (text == null) throw new ArgumentNullException("text");
            var bytes = new byte[text.Length];
            var table = BytesOfChars();
            for (int i = 0; i < text.Length; i++)
            {
                char c = text[i];
                byte b;
                if (c < 0x80) bytes[i] = (byte)c;
                else if (table.TryGetValue(c, out b)) bytes[i] = b;
                else throw new ArgumentException(
                    string.Format("U+{0:X4} at {1} has no Windows-1250 byte", (int)c, i), "text");
            }
            return bytes;
        }

        /// <summary>The Windows-1250 bytes of text followed by a NUL: for the byte[]
        /// forms of the functions that take a text.</summary>
        public static byte[] Terminated(string text)
        {
            var bytes = GetBytes(text);
            Array.Resize(ref bytes, bytes.Length + 1);
            return bytes;
        }

        /// <summary>Decodes Windows-1250 bytes.</summary>
        public static string GetString(byte[] bytes, int index, int count)
        {
            var chars = new char[count];
            for (int i = 0; i < count; i++)
            {
                byte b = bytes[index + i];
                chars[i] = b < 0x80 ? (char)b : HighHalf[b - 0x80];
            }
            return new string(chars);
        }

        /// <summary>Decodes the bytes of a text from a printer answer: Windows-1250
        /// with the 18 Polish letters at their Mazovia code points.</summary>
        public static string GetPrinterString(byte[] bytes, int index, int count)
        {
            var chars = new char[count];
            for (int i = 0; i < count; i++)
            {
                byte b = bytes[index + i];
                chars[i] = b < 0x80 ? (char)b : PrinterHighHalf[b - 0x80];
            }
            return new string(chars);
        }

        /// <summary>The bytes of a text field up to its first NUL, never beyond its
        /// size.</summary>
        public static byte[] ReadBytes(byte* field, int size)
        {
            int length = 0;
            while (length < size && field[length] != 0) length++;
            var bytes = new byte[length];
            for (int i = 0; i < length; i++) bytes[i] = field[i];
            return bytes;
        }

        /// <summary>The text of a field, decoded from Windows-1250.</summary>
        public static string Read(byte* field, int size)
        {
            var bytes = ReadBytes(field, size);
            return GetString(bytes, 0, bytes.Length);
        }

        /// <summary>The text of a field that a reader filled from a printer answer
        /// (GetPrinterString).</summary>
        public static string ReadPrinterText(byte* field, int size)
        {
            var bytes = ReadBytes(field, size);
            return GetPrinterString(bytes, 0, bytes.Length);
        }

        /// <summary>Stores text in a field of size bytes with its NUL and clears the
        /// rest; throws ArgumentException when it does not fit or has a character
        /// Windows-1250 lacks. The field is unchanged then.</summary>
        public static void Write(byte* field, int size, string text, string fieldName)
        {
            var bytes = GetBytes(text);
            if (bytes.Length >= size)
                throw new ArgumentException(string.Format(
                    "{0} takes at most {1} bytes, not {2}", fieldName, size - 1, bytes.Length), "text");
            if (Array.IndexOf(bytes, (byte)0) >= 0)
                throw new ArgumentException(fieldName + ": a text holds no NUL", "text");
            for (int i = 0; i < size; i++) field[i] = i < bytes.Length ? bytes[i] : (byte)0;
        }

        internal static void CheckIndex(int index, int count, string fieldName)
        {
            if (index < 0 || index >= count)
                throw new ArgumentOutOfRangeException("index", index,
                    string.Format("{0} has {1} elements", fieldName, count));
        }
    }
}
