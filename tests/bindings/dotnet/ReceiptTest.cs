// The C# binding against the virtual printer, through the real libtavo.so
// (Mono): run beside tavo-sim by tests/support/with-sim.sh, which exports
// TAVO_SIM_PORT and TAVO_SIM_CONTROL_PORT. Prints one line per check and
// "N passed, N failed"; exits 1 when a check failed.
using System;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Runtime.InteropServices;
using System.Text;
using Tavo;

static unsafe class ReceiptTest
{
    static int passed, failed;
    static int printerPort, controlPort;

    static void Check(string what, bool ok)
    {
        Console.WriteLine("{0} {1}", ok ? "ok    " : "FAILED", what);
        if (ok) passed++; else failed++;
    }

    static void Equal<T>(string what, T expected, T actual)
    {
        bool ok = Equals(expected, actual);
        Check(ok ? what : string.Format("{0}: expected {1}, got {2}", what, expected, actual), ok);
    }

    // One command on the virtual printer's control channel, one answer line.
    static string Control(string command)
    {
        using (var client = new TcpClient("127.0.0.1", controlPort))
        using (var stream = client.GetStream())
        using (var reader = new StreamReader(stream, Encoding.UTF8))
        {
            var line = Encoding.ASCII.GetBytes(command + "\n");
            stream.Write(line, 0, line.Length);
            return reader.ReadLine();
        }
    }

    static long ReceiptTotals()
    {
        foreach (var pair in Control("totals").Split(' '))
            if (pair.StartsWith("receipt=")) return long.Parse(pair.Substring(8));
        return -1;
    }

    static void Connect()
    {
        Equal("reset", "ok", Control("reset"));
        Native.tavo_init(0);
        Equal("tavo_open_tcpip", 1, Native.tavo_open_tcpip("127.0.0.1", printerPort));
    }

    static ReceiptLine Item(string name, long price, long quantity)
    {
        var line = new ReceiptLine();
        line.param1 = 1;
        line.lineForm = 2;
        line.SetName(name);
        line.SetRateSymbol("A");
        line.SetUnit("szt");
        line.quantity = quantity;
        line.price = price;
        line.value = price * quantity / 100000000;
        return line;
    }

    static int Begin(Flags flags)
    {
        var begin = new ReceiptBegin();
        begin.lineCount = 1;
        begin.SetLines(0, "Kasa 1");
        return Native.tavo_ioctrl(Code.ReceiptBegin, ref begin, 0, flags);
    }

    // The typed method of the code: the same call, checked by the compiler.
    static int Sell(ReceiptLine line)
    {
        return Commands.ReceiptLine(ref line, Flags.ErrorQuery);
    }

    static LastReason Why()
    {
        var why = new LastReason();
        Native.tavo_get_last_reason(ref why);
        return why;
    }

    static void Throws<E>(string what, Action call, string message) where E : Exception
    {
        try
        {
            call();
            Check(what + ": nothing thrown", false);
        }
        catch (E error)
        {
            Check(what, message == null || error.Message.StartsWith(message));
            if (message != null && !error.Message.StartsWith(message)) Console.WriteLine("  " + error.Message);
        }
    }

    static int End(long total)
    {
        var end = new ReceiptEnd();
        end.total = total;
        end.SetFirstLine("Dzi\u0119kujemy");
        return Native.tavo_ioctrl(Code.ReceiptEnd, ref end, 0, Flags.ErrorQuery);
    }

    static void Versions()
    {
        var driver = new DriverVersion();
        Equal("tavo_drv_version", 0, Native.tavo_drv_version(ref driver));
        Equal("driver name", "TAVOLK DLL", driver.GetName());
        Equal("driver version", Constants.DriverVersion, driver.version);
        var printer = new PrinterVersion();
        Native.tavo_prn_version(ref printer);
        Equal("printer name", "TAVO SIM", printer.GetName());
        Equal("printer firmware", "1.0.0", printer.GetVersion());
    }

    static void VerifiedReceipt()
    {
        Control("set-totals 500 0");
        Equal("verified receipt opens", 0, Begin(Flags.AmountCheck));
        Equal("Chleb", 0, Sell(Item("Chleb", 350, 200000000)));
        Equal("Mas\u0142o", 0, Sell(Item("Mas\u0142o", 749, 100000000)));
        Equal("verified receipt closes", 0, End(700 + 749));
        Equal("the printer booked its amount", 500L + 700 + 749, ReceiptTotals());
        Check("the Polish letter reached the roll", Control("paper 20").Contains("Mas\u0142o"));
    }

    static void WrongBooking()
    {
        Control("set-totals 1000 0");
        Control("book-offset 1");
        Begin(Flags.AmountCheck);
        Sell(Item("Chleb", 350, 100000000));
        Equal("a wrong booking fails the closing", -1, End(350));
        var why = Why();
        Equal("its outcome", (int)Reason.DifferentAmount, why.reason);
        Equal("the start totals", 1000L, why.startTotal);
        Equal("the expected totals", 1350L, why.expectedTotal);
        Equal("the totals found", 1351L, why.foundTotal);
    }

    // The state stored before the closing, the line dropped after it, and
    // the state given back after a reconnect: verification says booked,
    // where the library's own state (a later receipt, cancelled) has nothing
    // left to compare.
    static void DroppedClosing()
    {
        Begin(Flags.AmountCheck);
        Sell(Item("Chleb", 350, 100000000));
        var end = new ReceiptEnd();
        end.total = 350;
        var state = new VerificationState();
        Equal("the state with its closing", 1, Native.tavo_save_verification(ref state, Code.ReceiptEnd, ref end));
        Control("drop-after 0");
        Equal("the closing on a dropped line", -1, Commands.ReceiptEnd(ref end, Flags.ErrorQuery));
        Equal("its outcome", (int)Reason.OutcomeUnknown, Why().reason);
        Native.tavo_close();
        Native.tavo_init(0);
        Equal("reconnected", 1, Native.tavo_open_tcpip("127.0.0.1", printerPort));
        Equal("another receipt", 0, Begin(Flags.AmountCheck));
        var cancel = new ReceiptCancel();
        Equal("cancelled", 0, Commands.ReceiptCancel(ref cancel));
        Commands.VerifyAmounts();
        Equal("the library's own state: nothing to verify", (int)Reason.NothingToVerify, Why().reason);
        Equal("the stored state taken", 1, Native.tavo_restore_verification(ref state));
        Commands.VerifyAmounts();
        var why = Why();
        Equal("booked", (int)Reason.Booked, why.reason);
        Equal("booked by the printer", 350L, ReceiptTotals());
        Equal("found", 350L, why.foundTotal);
        state.checksum ^= 1;
        Equal("a damaged state refused", 0, Native.tavo_restore_verification(ref state));
        Equal("its reason", (int)Reason.StateRefused, Why().reason);
    }

    static void Reasons()
    {
        Equal("an unknown code", -1, Native.tavo_ioctrl((Code)9999, IntPtr.Zero, 0, Flags.None));
        var why = Why();
        Equal("its reason", (int)Reason.UnknownCode, why.reason);
        Equal("its code", 9999, why.code);
        Equal("its text", "tavo_ioctrl 9999: unknown code", why.GetText());
        Equal("a missing record", -1, Native.tavo_ioctrl(Code.ReceiptLine, IntPtr.Zero, 0, Flags.None));
        Equal("its reason", (int)Reason.NoRecord, Why().reason);
        Equal("DLE", 0, Commands.DleSend());
        Equal("a call that did what it was asked", (int)Reason.None, Why().reason);
        Native.tavo_close();
        var listener = new TcpListener(IPAddress.Loopback, 0);
        listener.Start();
        int unused = ((IPEndPoint)listener.LocalEndpoint).Port;
        listener.Stop();
        Native.tavo_init(0);
        Equal("a refused connect", 0, Native.tavo_open_tcpip("127.0.0.1", unused));
        why = Why();
        Equal("its reason", (int)Reason.ConnectFailed, why.reason);
        Check("its text names the port: " + why.GetText(), why.GetText().Contains(unused.ToString()));
    }

    // A record that is not the code's: an exception, and nothing sent.
    static void WrongRecords()
    {
        var epng = new EpngRecord();
        var invoiceEnd = new InvoiceEnd();
        var state = new VerificationState();
        string printed = Control("printed");
        Throws<ArgumentException>("an EpngRecord for code 87", () => Native.tavo_ioctrl(Code.EdocRead, ref epng, 0, Flags.None),
                                  "code 87 (EdocRead) takes a EDocRecord, not a EpngRecord");
        Throws<ArgumentException>("a record for a code that takes none",
                                  () => Native.tavo_ioctrl(Code.DleSend, ref epng, 0, Flags.None),
                                  "code 2 (DleSend) takes no record, not a EpngRecord");
        Throws<ArgumentException>("a record for no code of tavo.h",
                                  () => Native.tavo_ioctrl((Code)9999, ref epng, 0, Flags.None), "9999 is no code");
        Throws<ArgumentException>("an InvoiceEnd for the receipt's closing",
                                  () => Native.tavo_save_verification(ref state, Code.ReceiptEnd, ref invoiceEnd),
                                  "code 202 (ReceiptEnd) takes a ReceiptEnd, not a InvoiceEnd");
        Equal("nothing was printed", printed, Control("printed"));
        Check("the record of code 87", Records.Of(Code.EdocRead) == typeof(EDocRecord));
        Check("code 215 takes none", Records.Of(Code.VerifyAmounts) == null);
    }

    static void RefusedLine()
    {
        Begin(0);
        Control("fail-next 16 ^l");
        Equal("a refused line returns the printer's error", 16, Sell(Item("Chleb", 350, 100000000)));
        var error = new LastError();
        Native.tavo_get_last_error(ref error);
        Equal("last error code", 16, error.code);
        var expected = new byte[] { 0x42, 0xB3, 0xB9, 0x64, 0x20, 0x20, 0x6E, 0x61, 0x7A, 0x77, 0x79,
                                    0x20, 0x74, 0x6F, 0x77, 0x61, 0x72, 0x75 };
        Check("last error message, byte for byte", Convert.ToBase64String(Cp1250.ReadBytes(error.message, 200)) ==
                                                   Convert.ToBase64String(expected));
        Equal("last error message, decoded", "B\u0142\u0105d  nazwy towaru", error.GetMessage());
        var cancel = new ReceiptCancel();
        Equal("cancel", 0, Native.tavo_ioctrl(Code.ReceiptCancel, ref cancel, 0, 0));
    }

    // The 278 KB record on the heap, its item lines through the accessors of
    // an array of records.
    static void WholeReceiptInOneCall()
    {
        var size = sizeof(WholeReceipt);
        var memory = Marshal.AllocHGlobal(size);
        try
        {
            var whole = (WholeReceipt*)memory;
            for (int i = 0; i < size; i++) ((byte*)memory)[i] = 0;
            whole->closingKind = 0;
            whole->lineCount = 2;
            whole->header.lineCount = 1;
            whole->header.SetLines(0, "Kasa 2");
            whole->SetLines(0, Item("Mleko", 299, 100000000));
            whole->SetLines(1, Item("\u017burek", 1250, 100000000));
            whole->receiptEnd.total = 299 + 1250;
            long before = ReceiptTotals();
            Equal("whole receipt", 0, Commands.WholeReceipt(ref *whole));
            Equal("whole receipt booked", before + 299 + 1250, ReceiptTotals());
            Equal("an item line read back", "\u017burek", whole->GetLines(1).GetName());
        }
        finally
        {
            Marshal.FreeHGlobal(memory);
        }
    }

    static void TextsThatDoNotFit()
    {
        var line = new ReceiptLine();
        try { line.SetName(new string('x', 61)); Check("61 bytes in a 61-byte name refused", false); }
        catch (ArgumentException) { Check("61 bytes in a 61-byte name refused", true); }
        try { line.SetName("\u0416"); Check("a letter without a Windows-1250 byte refused", false); }
        catch (ArgumentException) { Check("a letter without a Windows-1250 byte refused", true); }
        line.SetName(new string('x', 60));
        Equal("60 bytes fit", 60, line.GetName().Length);
        var begin = new ReceiptBegin();
        try { begin.SetLines(3, "x"); Check("a fourth header line refused", false); }
        catch (ArgumentOutOfRangeException) { Check("a fourth header line refused", true); }
    }

    static int Main()
    {
        printerPort = int.Parse(Environment.GetEnvironmentVariable("TAVO_SIM_PORT"));
        controlPort = int.Parse(Environment.GetEnvironmentVariable("TAVO_SIM_CONTROL_PORT"));
        foreach (Action test in new Action[] { Versions, VerifiedReceipt, WrongBooking, RefusedLine,
                                               WholeReceiptInOneCall, DroppedClosing, Reasons,
                                               WrongRecords })
        {
            Connect();
            test();
            Native.tavo_close();
        }
        TextsThatDoNotFit();
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}
