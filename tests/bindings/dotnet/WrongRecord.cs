// Must not compile: the typed method of code 87 takes an EDocRecord, and an
// EpngRecord (12 bytes, where the reader writes up to 262 KB) is refused by
// the compiler (tests/bindings/must-not-compile.sh looks for error CS1503).
using Tavo;

static class WrongRecord
{
    static int Main()
    {
        var record = new EpngRecord();
        return Commands.EdocRead(ref record);
    }
}
