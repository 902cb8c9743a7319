; Installer of the Tibetan keyboard: the manager Varnel.exe, its hook
; library Varnex.dll, and for 32-bit programs the library Varnex32.dll with
; the helper VarnexHelper32.exe that the manager starts; installed for the
; current user only (no elevation).
;
; Built by installer/CMakeLists.txt (target `package`), which passes:
;   VERSION        project version, e.g. 1.0.0
;   VERSION_QUAD   the same as four numbers, e.g. 1.0.0.0
;   PRODUCT_NAME   shown in the Start menu and in Apps & Features
;   PUBLISHER      shown in Apps & Features
;   COPYRIGHT      the copyright line of the version resource
;   MANAGER_FILE   path of Varnel.exe to install
;   HOOK_FILE      path of Varnex.dll to install
;   HOOK32_FILE    path of Varnex32.dll to install
;   HELPER_FILE    path of VarnexHelper32.exe to install
;   README_FILE    path of README.txt to install
;   LICENSE_FILE   path of LICENSE.txt to install
;   OUTFILE        the installer to write
;   ICON_FILE      (optional) icon of the installer and uninstaller
;
; Command line of the installer: /S silent, /NOSTARTUP do not start the
; keyboard at sign-in, /D=<dir> install elsewhere (must come last). A chosen
; folder that holds other files gets a Varnex folder of its own inside it.
; The uninstaller takes /S; its exit code is 3010 when a hook library was
; still in use and is left to be removed at the next sign-in (seen when it is run
; with _?=<folder>, which makes it wait).

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define MANAGER_NAME "Varnel.exe"
!define HOOK_NAME "Varnex.dll"
!define HOOK32_NAME "Varnex32.dll"
!define HELPER_NAME "VarnexHelper32.exe"
; The helper's hidden window has this class.
!define HELPER_CLASS "VarnexHelper32"
!define UNINSTALLER_NAME "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnex"
!define SHORTCUT_NAME "${PRODUCT_NAME}.lnk"
; The manager's keyboard window always has a title that begins so.
!define MANAGER_TITLE_PREFIX "Keyboard"
; Lists, in its section [Created], every file that Setup put into the install
; folder; its presence marks the folder as ours. Nothing else there is ever
; overwritten or removed.
!define FILE_LIST "Varnex-files.ini"
!define RUNONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
; Names the RunOnce value that removes a leftover, followed by its path.
!define LEFTOVER_VALUE "Varnex leftover"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Varnex"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!ifdef ICON_FILE
  !define MUI_ICON "${ICON_FILE}"
  !define MUI_UNICON "${ICON_FILE}"
!endif
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TEXT "Setup will install $(^NameDA) ${VERSION} for you alone; it needs no administrator rights.$\r$\n$\r$\nIf the Tibetan keyboard is running, Setup closes it first.$\r$\n$\r$\n$_CLICK"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${MANAGER_NAME}"
!define MUI_FINISHPAGE_RUN_TEXT "Start the Tibetan keyboard now"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; 1 once something had to be left for the next sign-in to remove.
Var LeftUntilSignIn

; Whether Setup created the file NAME of the install folder: $0 is 1 if so.
!macro IS_OURS name
  ClearErrors
  ReadINIStr $0 "$INSTDIR\${FILE_LIST}" "Created" "${name}"
!macroend

; Closes every running manager of ours and waits for it to end, so that its
; files can be replaced or removed and it saves its settings as on any close.
; A window counts only when its title begins with the manager's prefix and
; its process runs a file named like the manager: other programs' windows
; called "Keyboard ..." are left alone.
!macro DEFINE_CLOSE_MANAGER prefix
Function ${prefix}CloseManager
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $0 0
  ${Do}
    ; Next top-level window after $0.
    System::Call 'user32::FindWindowExW(p 0, p r0, p 0, p 0) p .r0'
    ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
    System::Call 'user32::GetWindowTextW(p r0, w .r1, i ${NSIS_MAX_STRLEN}) i'
    StrCpy $1 $1 8
    ${IfThen} $1 S!= "${MANAGER_TITLE_PREFIX}" ${|} ${Continue} ${|}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r2) i'
    ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i r2) p .r3'
    ${IfThen} $3 == 0 ${|} ${Continue} ${|}
    System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r1, *i ${NSIS_MAX_STRLEN}) i .r4'
    StrLen $2 "\${MANAGER_NAME}"
    IntOp $2 0 - $2
    StrCpy $1 $1 "" $2
    ${If} $4 <> 0
    ${AndIf} $1 == "\${MANAGER_NAME}"
      System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0) i'
      System::Call 'kernel32::WaitForSingleObject(p r3, i 10000) i .r4'
      System::Call 'kernel32::CloseHandle(p r3) i'
      ${If} $4 <> 0
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "The Tibetan keyboard is still running. Close it and choose Retry." \
          /SD IDCANCEL IDRETRY retry
        Abort "The Tibetan keyboard could not be closed."
        retry:
      ${EndIf}
      ; The window list changed: walk it again from the start.
      StrCpy $0 0
    ${Else}
      System::Call 'kernel32::CloseHandle(p r3) i'
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Ends every running helper of ours (VarnexHelper32.exe) and waits for it,
; so that its files can be replaced or removed. It ends with its manager, so
; after CloseManager this normally only waits; a helper that is still there
; after its window was closed is ended, as it holds nothing of the user's.
Function ${prefix}CloseHelper
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $0 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r0, w "${HELPER_CLASS}", p 0) p .r0'
    ${IfThen} $0 == 0 ${|} ${ExitDo} ${|}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r2) i'
    ; SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x101001, i 0, i r2) p .r3'
    ${IfThen} $3 == 0 ${|} ${Continue} ${|}
    System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r1, *i ${NSIS_MAX_STRLEN}) i .r4'
    StrLen $2 "\${HELPER_NAME}"
    IntOp $2 0 - $2
    StrCpy $1 $1 "" $2
    ${If} $4 <> 0
    ${AndIf} $1 == "\${HELPER_NAME}"
      System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0) i'
      System::Call 'kernel32::WaitForSingleObject(p r3, i 10000) i .r4'
      ${If} $4 <> 0
        System::Call 'kernel32::TerminateProcess(p r3, i 1) i'
        System::Call 'kernel32::WaitForSingleObject(p r3, i 5000) i'
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r3) i'
      StrCpy $0 0
    ${Else}
      System::Call 'kernel32::CloseHandle(p r3) i'
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Removes a hook library (Varnex.dll or Varnex32.dll, its file name on the
; stack), if Setup put it there. Once its hook is removed, each program that
; had the library mapped lets it go when it next handles a message, so nudge
; them all and retry for a while. A library that stays mapped can't be
; deleted but can be moved: it goes to TEMP, so that the install folder is
; free, and is removed at the next sign-in (deleting at restart needs
; administrator rights).
Function ${prefix}RemoveHookLibrary
  Exch $2
  Push $0
  Push $1
  !insertmacro IS_OURS "$2"
  ${If} $0 == 1
    StrCpy $0 0
    ${Do}
      Delete "$INSTDIR\$2"
      ${IfNotThen} ${FileExists} "$INSTDIR\$2" ${|} ${ExitDo} ${|}
      ${If} $0 >= 20
        GetTempFileName $1
        ${If} $1 != ""
          Delete $1
          Rename "$INSTDIR\$2" $1
        ${EndIf}
        ${If} ${FileExists} "$INSTDIR\$2"
          StrCpy $1 "$INSTDIR\$2"
        ${EndIf}
        Push $1
        Call ${prefix}RemoveAtSignIn
        ${ExitDo}
      ${EndIf}
      System::Call 'user32::PostMessageW(p 0xffff, i ${WM_NULL}, p 0, p 0) i'
      Sleep 100
      IntOp $0 $0 + 1
    ${Loop}
    ${IfNot} ${FileExists} "$INSTDIR\$2"
      DeleteINIStr "$INSTDIR\${FILE_LIST}" "Created" "$2"
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
  Pop $2
FunctionEnd

; Has the file on the stack removed when this user next signs in, by a
; per-user RunOnce entry named after it. Called by RemoveHookLibrary, with
; the library's name in $2. A library still in the install folder takes the
; file list and the folder with it, if nothing else is left.
Function ${prefix}RemoveAtSignIn
  Exch $1
  ${If} $1 == "$INSTDIR\$2"
    WriteRegStr HKCU "${RUNONCE_KEY}" "${LEFTOVER_VALUE} $1" \
      '"$SYSDIR\cmd.exe" /c del /f /q "$1" "$INSTDIR\${FILE_LIST}" & rmdir "$INSTDIR"'
  ${Else}
    WriteRegStr HKCU "${RUNONCE_KEY}" "${LEFTOVER_VALUE} $1" '"$SYSDIR\cmd.exe" /c del /f /q "$1"'
  ${EndIf}
  DetailPrint "$2 is still in use; it is removed when you next sign in ($1)."
  StrCpy $LeftUntilSignIn 1
  Pop $1
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_MANAGER ""
!insertmacro DEFINE_CLOSE_MANAGER "un."

; A chosen folder that holds anything but an install of ours gets a folder
; of its own inside it, so that the user's files there stay as they are.
Function ChooseInstallFolder
  Push $0
  ${DirState} "$INSTDIR" $0
  ${If} $0 == 1
  ${AndIfNot} ${FileExists} "$INSTDIR\${FILE_LIST}"
    StrCpy $INSTDIR "$INSTDIR\Varnex"
    DetailPrint "The chosen folder holds other files: installing into $INSTDIR."
  ${EndIf}
  Pop $0
FunctionEnd

; Stops the install before anything is written when the folder already holds
; a file of this name that Setup did not create.
!macro REFUSE_FOREIGN_FILE name
  ${If} ${FileExists} "$INSTDIR\${name}"
    !insertmacro IS_OURS "${name}"
    ${If} $0 != 1
      MessageBox MB_OK|MB_ICONSTOP "$INSTDIR already holds ${name}, which Setup did not put there. Choose another folder." /SD IDOK
      Abort "$INSTDIR already holds ${name}, which Setup did not put there."
    ${EndIf}
  ${EndIf}
!macroend

; Installs one file and lists it as Setup's own.
!macro INSTALL_FILE name source
  File "/oname=${name}" "${source}"
  WriteINIStr "$INSTDIR\${FILE_LIST}" "Created" "${name}" 1
!macroend

Section "-Program files" SecProgram
  SectionIn RO
  Call CloseManager
  Call CloseHelper
  Call ChooseInstallFolder
  !insertmacro REFUSE_FOREIGN_FILE "${MANAGER_NAME}"
  !insertmacro REFUSE_FOREIGN_FILE "${HOOK_NAME}"
  !insertmacro REFUSE_FOREIGN_FILE "${HELPER_NAME}"
  !insertmacro REFUSE_FOREIGN_FILE "${HOOK32_NAME}"
  !insertmacro REFUSE_FOREIGN_FILE "README.txt"
  !insertmacro REFUSE_FOREIGN_FILE "LICENSE.txt"
  !insertmacro REFUSE_FOREIGN_FILE "${UNINSTALLER_NAME}"
  SetOutPath "$INSTDIR"
  ; An earlier version's libraries may still be mapped into other programs.
  Push "${HOOK_NAME}"
  Call RemoveHookLibrary
  Push "${HOOK32_NAME}"
  Call RemoveHookLibrary
  ; A library that an uninstall left here is replaced now: the next sign-in
  ; must not remove the new one.
  DeleteRegValue HKCU "${RUNONCE_KEY}" "${LEFTOVER_VALUE} $INSTDIR\${HOOK_NAME}"
  DeleteRegValue HKCU "${RUNONCE_KEY}" "${LEFTOVER_VALUE} $INSTDIR\${HOOK32_NAME}"
  !insertmacro INSTALL_FILE "${MANAGER_NAME}" "${MANAGER_FILE}"
  !insertmacro INSTALL_FILE "${HOOK_NAME}" "${HOOK_FILE}"
  !insertmacro INSTALL_FILE "${HELPER_NAME}" "${HELPER_FILE}"
  !insertmacro INSTALL_FILE "${HOOK32_NAME}" "${HOOK32_FILE}"
  !insertmacro INSTALL_FILE "README.txt" "${README_FILE}"
  !insertmacro INSTALL_FILE "LICENSE.txt" "${LICENSE_FILE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_NAME}"
  WriteINIStr "$INSTDIR\${FILE_LIST}" "Created" "${UNINSTALLER_NAME}" 1
  FlushINI "$INSTDIR\${FILE_LIST}"

  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\${SHORTCUT_NAME}" "$INSTDIR\${MANAGER_NAME}" "" \
    "$INSTDIR\${MANAGER_NAME}" 0 SW_SHOWNORMAL "" "Tibetan Unicode keyboard input"
SectionEnd

; At sign-in the keyboard starts in the notification area (/tray): the chart
; stays hidden until its icon is clicked.
Section "Start the Tibetan keyboard when I sign in" SecStartup
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMSTARTUP\${SHORTCUT_NAME}" "$INSTDIR\${MANAGER_NAME}" "/tray" \
    "$INSTDIR\${MANAGER_NAME}" 0 SW_SHOWNORMAL "" "Tibetan Unicode keyboard input"
SectionEnd

Section "-Registration" SecRegistration
  SetShellVarContext current
  ; A reinstall without the sign-in option takes away the earlier shortcut.
  ${IfNot} ${SectionIsSelected} ${SecStartup}
    Delete "$SMSTARTUP\${SHORTCUT_NAME}"
  ${EndIf}

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MANAGER_NAME},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_NAME}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_NAME}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function .onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOSTARTUP" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecStartup}
  ${EndIf}
FunctionEnd

; Removes one file of the install folder if Setup created it.
!macro REMOVE_OUR_FILE name
  !insertmacro IS_OURS "${name}"
  ${If} $0 == 1
    Delete "$INSTDIR\${name}"
    DeleteINIStr "$INSTDIR\${FILE_LIST}" "Created" "${name}"
  ${EndIf}
!macroend

Section "Uninstall"
  SetShellVarContext current
  Call un.CloseManager
  Call un.CloseHelper

  Delete "$SMPROGRAMS\${SHORTCUT_NAME}"
  Delete "$SMSTARTUP\${SHORTCUT_NAME}"

  ; Only what Setup created is removed: anything the user put here stays.
  !insertmacro REMOVE_OUR_FILE "${MANAGER_NAME}"
  !insertmacro REMOVE_OUR_FILE "${HELPER_NAME}"
  Push "${HOOK_NAME}"
  Call un.RemoveHookLibrary
  Push "${HOOK32_NAME}"
  Call un.RemoveHookLibrary
  !insertmacro REMOVE_OUR_FILE "README.txt"
  !insertmacro REMOVE_OUR_FILE "LICENSE.txt"
  !insertmacro REMOVE_OUR_FILE "${UNINSTALLER_NAME}"
  ; A library left in the folder keeps it marked as ours until sign-in.
  ${IfNot} ${FileExists} "$INSTDIR\${HOOK_NAME}"
  ${AndIfNot} ${FileExists} "$INSTDIR\${HOOK32_NAME}"
    Delete "$INSTDIR\${FILE_LIST}"
  ${EndIf}
  RMDir "$INSTDIR"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The manager's own settings are kept for a later install.

  ${If} $LeftUntilSignIn == 1
    MessageBox MB_OK|MB_ICONINFORMATION "A hook library of the Tibetan keyboard is still in use by programs that are running. It will be removed when you next sign in." /SD IDOK
    SetErrorLevel 3010
  ${EndIf}
SectionEnd
