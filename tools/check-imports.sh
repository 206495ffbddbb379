#!/usr/bin/env bash
# Checks that a Windows program loads on Windows XP and cannot be made to load a
# planted DLL: its import table names only Windows' known DLLs (which the system
# always takes from its own directory; comctl32 comes through the manifest), and
# none of the functions added after XP. GDI+, WinINet, version.dll and oleacc.dll are delay-loaded
# from the system directory instead (sys/system_dlls.cpp).
# Usage: tools/check-imports.sh program.exe
set -euo pipefail
exe=$1
dump=$(i686-w64-mingw32-objdump -p "$exe")
allowed='^(ADVAPI32|COMCTL32|COMDLG32|GDI32|KERNEL32|msvcrt|ole32|OLEAUT32|SHELL32|SHLWAPI|USER32|WS2_32)\.(dll|DLL)$'
status=0
for dll in $(echo "$dump" | sed -n 's/^\s*DLL Name: //p'); do
  if ! echo "$dll" | grep -Eqi "$allowed"; then
    echo "$exe imports $dll, which is no known DLL of every Windows"
    status=1
  fi
done
post_xp='\b(GetTickCount64|(Initialize|Sleep|Wake|WakeAll)ConditionVariable[A-Za-z]*|[A-Za-z]*SRWLock[A-Za-z]*|InitOnce[A-Za-z]*|GetFileInformationByHandleEx|SetFileInformationByHandle|CreateSymbolicLink[AW]|CancelIoEx|GetErrorMode|CompareStringEx|LCMapStringEx|GetLocaleInfoEx|Fls(Alloc|Free|GetValue|SetValue)|GetSystemDEPPolicy|SetProcessDEPPolicy|Wow64DisableWow64FsRedirection|Wow64RevertWow64FsRedirection|RegDisableReflectionKey|RegEnableReflectionKey|GetSystemTimePreciseAsFileTime|InitializeCriticalSectionEx|CreateEventEx[AW]|GetTickCount64)\b'
too_new=$(echo "$dump" | awk '/Hint\/Ord/{t=1;next} t && NF>=3 {print $3}' | grep -E "$post_xp" | sort -u | tr '\n' ' ' || true)
if [ -n "$too_new" ]; then
  echo "$exe imports functions that Windows XP lacks: $too_new"
  status=1
fi
[ $status -eq 0 ] && echo "$exe: loads on Windows XP (imports checked)"
exit $status
