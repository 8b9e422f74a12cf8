// Tavo.dll as .NET callers reference it: its version is the project's
// (VERSION.0), it is built for the .NET 4 runtime, and it references
// mscorlib alone, which .NET Framework 4, .NET Core, .NET 5 and later and
// .NET Standard 2.0 all provide.
//   AssemblyFacts.exe TAVO_DLL VERSION
using System;
using System.Reflection;

static class AssemblyFacts
{
    static int Main(string[] args)
    {
        var assembly = Assembly.LoadFrom(args[0]);
        int failed = 0;
        string version = assembly.GetName().Version.ToString();
        Console.WriteLine("version {0}, runtime {1}", version, assembly.ImageRuntimeVersion);
        if (version != args[1] + ".0") { Console.WriteLine("FAIL: not version {0}.0", args[1]); failed++; }
        if (!assembly.ImageRuntimeVersion.StartsWith("v4.0")) { Console.WriteLine("FAIL: not for .NET 4"); failed++; }
        foreach (var reference in assembly.GetReferencedAssemblies())
        {
            Console.WriteLine("references {0}", reference.FullName);
            if (reference.Name != "mscorlib") { Console.WriteLine("FAIL: more than mscorlib"); failed++; }
        }
        var informational = (AssemblyInformationalVersionAttribute)Attribute.GetCustomAttribute(
            assembly, typeof(AssemblyInformationalVersionAttribute));
        if (informational == null || informational.InformationalVersion != args[1])
        {
            Console.WriteLine("FAIL: informational version");
            failed++;
        }
        Console.WriteLine(failed == 0 ? "Tavo.dll as callers reference it" : "Tavo.dll is not what callers expect");
        return failed == 0 ? 0 : 1;
    }
}
