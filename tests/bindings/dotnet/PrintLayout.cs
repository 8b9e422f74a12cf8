// Prints every record of the C# binding as the runtime's marshaller lays it
// out (Marshal.SizeOf, Marshal.OffsetOf), in the layout printer's format (see
// tests/bindings/layout_printer.c).
using System;
using System.Linq;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

static class PrintLayout
{
    static int FieldSize(FieldInfo field)
    {
        var fixedBuffer = field.GetCustomAttribute<FixedBufferAttribute>();
        if (fixedBuffer != null) return fixedBuffer.Length * Marshal.SizeOf(fixedBuffer.ElementType);
        return Marshal.SizeOf(field.FieldType);
    }

    static int Main()
    {
        var records = typeof(Tavo.Native).Assembly.GetTypes()
            .Where(t => t.Namespace == "Tavo" && t.IsValueType && !t.IsEnum && !t.IsNested)
            .OrderBy(t => t.Name, StringComparer.Ordinal);
        foreach (var record in records)
        {
            Console.WriteLine("size {0} {1}", record.Name, Marshal.SizeOf(record));
            foreach (var field in record.GetFields(BindingFlags.Public | BindingFlags.NonPublic |
                                                   BindingFlags.Instance))
            {
                Console.WriteLine("field {0} {1} {2} {3}", record.Name, field.Name,
                                  Marshal.OffsetOf(record, field.Name).ToInt64(), FieldSize(field));
            }
        }
        return 0;
    }
}
