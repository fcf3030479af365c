; The tester's setup program for Windows: installs for the current user, without
; administrator rights, into %LOCALAPPDATA%\Programs\EOBD Tester, gives the user a working
; folder Documents\EOBD Tester with the sample text files (never overwriting them), a
; Start-menu shortcut that starts the tester there, and an uninstaller in the user's list of
; installed programs. /S installs (and uninstalls) silently; /D=FOLDER, last on the command
; line, installs elsewhere.
;
; Made by make-setup.sh, which defines:
;   DEFINES          the name, version and publisher from the CMake project (setup-defines.nsh)
;   PACKAGE          the folder to install: the same files as the zip
;   INSTALL_FILES    the File lines for every file of PACKAGE
;   UNINSTALL_FILES  the Delete and RMDir lines for the same files
;   ICON             the program's icon
;   OUTFILE          the setup program to write

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
; No copyright line in the version resource: the project names no holder.
!pragma warning disable 9100
SetCompressor /SOLID lzma

!include "${DEFINES}"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

; The key of the program in the current user's list of installed programs.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\eobd"
; The tester reads menutexts.txt and DTCtexts.txt from its working folder.
!define WORKING_FOLDER "$DOCUMENTS\${PRODUCT_NAME}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
; An upgrade goes where the earlier version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This will install ${PRODUCT_NAME} ${VERSION} for you alone; it needs \
no administrator rights.$\r$\n$\r$\nThe tester keeps its settings in menutexts.txt and its trouble \
code descriptions in DTCtexts.txt, in your working folder Documents\${PRODUCT_NAME}. An upgrade \
or a reinstall keeps your edits there.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_TEXT "${PRODUCT_NAME} is installed; start it from the Start menu.$\r$\n$\r$\n\
The COM port of your interface box (1 to 8) is the first character of line 2 of menutexts.txt \
in Documents\${PRODUCT_NAME}."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT_NAME}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartTester
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the working folder"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenWorkingFolder
!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT_NAME} will be removed. Your working folder \
Documents\${PRODUCT_NAME} and the files in it stay."

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"

; WaitUntilClosed FOLDER: a running tester holds eobd.exe, which can then be neither replaced
; nor removed; the user is asked to close it. A silent run gives up instead (exit code 2).
!macro WaitUntilClosed un
Function ${un}WaitUntilClosed
    Exch $0
    Push $1
    ${Do}
        ${IfNot} ${FileExists} "$0\eobd.exe"
            ${Break}
        ${EndIf}
        ClearErrors
        FileOpen $1 "$0\eobd.exe" a
        ${IfNot} ${Errors}
            FileClose $1
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT_NAME} is running. Close it, then click Retry." /SD IDCANCEL IDRETRY +2
        Abort "${PRODUCT_NAME} is running."
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro WaitUntilClosed ""
!insertmacro WaitUntilClosed "un."

Function StartTester
    ; As the shortcut starts it: in the working folder.
    SetOutPath "${WORKING_FOLDER}"
    Exec '"$INSTDIR\eobd.exe"'
FunctionEnd

Function OpenWorkingFolder
    ExecShell "open" "${WORKING_FOLDER}"
FunctionEnd

Section "Install"
    SetShellVarContext current
    ; An earlier install, here or elsewhere: its own uninstaller removes what it put there
    ; (never the working folder), so files that this version no longer has do not stay.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        Push $0
        Call WaitUntilClosed
        ; _?= runs it in place and waits for it.
        ExecWait '"$0\uninstall.exe" /S _?=$0'
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}
    Push $INSTDIR
    Call WaitUntilClosed

    ClearErrors
    !include "${INSTALL_FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ${If} ${Errors}
        Abort "Could not write to $INSTDIR."
    ${EndIf}

    ; The user's working folder: the sample files only where there is none yet, so an
    ; upgrade or a reinstall keeps the user's edits.
    CreateDirectory "${WORKING_FOLDER}"
    SetOutPath "${WORKING_FOLDER}"
    ${IfNot} ${FileExists} "${WORKING_FOLDER}\menutexts.txt"
        File "${PACKAGE}/menutexts.txt"
    ${EndIf}
    ${IfNot} ${FileExists} "${WORKING_FOLDER}\DTCtexts.txt"
        File "${PACKAGE}/DTCtexts.txt"
    ${EndIf}

    ; The shortcut starts the tester in $OUTDIR, the working folder.
    CreateShortCut "${SHORTCUT}" "$INSTDIR\eobd.exe" "" "$INSTDIR\eobd.exe" 0 SW_SHOWNORMAL "" \
        "${DESCRIPTION}"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\eobd.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; In kilobytes.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Push $INSTDIR
    Call un.WaitUntilClosed
    ; Only the files the setup put there: anything else in the folder stays, and so does the
    ; folder then. The working folder is the user's and is never touched.
    !include "${UNINSTALL_FILES}"
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; Last, so that the entry goes only once the rest is done.
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
