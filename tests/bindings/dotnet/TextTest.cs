// The C# binding's Windows-1250 conversions, printed for
// tests/bindings/dotnet/check_text.py, which compares them with Python's
// codec and the Python binding's records:
//   TextTest.exe bytes                 one line a byte 0x80..0xFF:
//                                      "byte XX cp1250 UUUU printer UUUU encodes YY"
//   TextTest.exe rows T0 T1 T2 P2      ReceiptBegin with SetLines(i, Ti) and
//                                      then the bytes P2 in row 2: "record HEX",
//                                      then "row i UUUU..." (GetLines(i)) and
//                                      "printer-row 2 UUUU..." (GetLinesFromPrinter(2))
// Texts go in and out as UTF-16 code units in hexadecimal, four digits each,
// and bytes as two digits each, so that no console encoding comes between.
using System;
using System.Text;
using Tavo;

static unsafe class TextTest
{
    static string Units(string text)
    {
        var hex = new StringBuilder();
        foreach (char c in text) hex.AppendFormat("{0:X4}", (int)c);
        return hex.ToString();
    }

    static string FromUnits(string hex)
    {
        var text = new StringBuilder();
        for (int i = 0; i < hex.Length; i += 4) text.Append((char)Convert.ToInt32(hex.Substring(i, 4), 16));
        return text.ToString();
    }

    static void Bytes()
    {
        for (int b = 0x80; b <= 0xFF; b++)
        {
            var one = new byte[] { (byte)b };
            string text = Cp1250.GetString(one, 0, 1);
            string printer = Cp1250.GetPrinterString(one, 0, 1);
            byte[] back = Cp1250.GetBytes(text);
            Console.WriteLine("byte {0:X2} cp1250 {1} printer {2} encodes {3}", b, Units(text), Units(printer),
                              back.Length == 1 ? back[0].ToString("X2") : "none");
        }
    }

    static void Rows(string[] texts, string printerBytes)
    {
        var begin = new ReceiptBegin();
        for (int i = 0; i < 3; i++) begin.SetLines(i, FromUnits(texts[i]));
        var record = new StringBuilder();
        byte* p = (byte*)&begin;
        for (int i = 0; i < sizeof(ReceiptBegin); i++) record.AppendFormat("{0:X2}", p[i]);
        Console.WriteLine("record " + record);
        for (int i = 0; i < 3; i++) Console.WriteLine("row {0} {1}", i, Units(begin.GetLines(i)));
        // Row 2 as a reader would fill it from an answer, bytes as they came.
        byte* row2 = begin.lines + 2 * 200;
        for (int i = 0; i < 200; i++) row2[i] = 0;
        for (int i = 0; i < printerBytes.Length / 2; i++)
            row2[i] = Convert.ToByte(printerBytes.Substring(2 * i, 2), 16);
        Console.WriteLine("printer-row 2 {0}", Units(begin.GetLinesFromPrinter(2)));
    }

    static int Main(string[] args)
    {
        if (args.Length == 1 && args[0] == "bytes") Bytes();
        else if (args.Length == 5 && args[0] == "rows") Rows(new[] { args[1], args[2], args[3] }, args[4]);
        else
        {
            Console.Error.WriteLine("usage: TextTest.exe bytes | rows T0 T1 T2 P2");
            return 2;
        }
        return 0;
    }
}
