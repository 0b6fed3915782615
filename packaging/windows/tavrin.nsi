; The Windows installer: a per-user install of Dremlin.exe and
; dremlin-cli.exe, no administrator needed, with a Start menu entry and an
; uninstaller. scripts/package windows defines VERSION, BIN, ICON and OUT.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Tavrin"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrin"
!define MENU_FOLDER "$SMPROGRAMS\Tavrin"
!define MENU_ENTRY "头像工具 Dremlin.lnk"

Name "${PRODUCT}"
OutFile "${OUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Tavrin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "Tavrin 安装程序"
VIAddVersionKey /LANG=2052 "Comments" "Tavrin"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Tavrin"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tavrin"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BIN}/Dremlin.exe"
  File "${BIN}/dremlin-cli.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${MENU_ENTRY}" "$INSTDIR\Dremlin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tavrin 头像工具"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Dremlin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tavrin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "${MENU_FOLDER}\${MENU_ENTRY}"
  RMDir "${MENU_FOLDER}"
  Delete "$INSTDIR\Dremlin.exe"
  Delete "$INSTDIR\dremlin-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
