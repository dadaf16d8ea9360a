// The open-file dialog of the Windows common-dialog library.
#include <windows.h>
// commdlg.h needs what windows.h declares.
#include <commdlg.h>

#include "app/chooser.h"

static_assert(kOfnExplorer == OFN_EXPLORER, "dialog flag values");
static_assert(kOfnFileMustExist == OFN_FILEMUSTEXIST, "dialog flag values");
static_assert(kOfnHideReadOnly == OFN_HIDEREADONLY, "dialog flag values");
// 88 bytes in a 32-bit build, with pvReserved, dwReserved and FlagsEx; the
// 64-bit structure is larger, and the dialog refuses any other size.
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEA) == 88, "OPENFILENAMEA size");

std::string chooseFile(const std::vector<FilterPair>& filter, WindowHandle owner,
                       std::uint32_t flags) {
  const std::string filterText = dialogFilterText(filter);
  char path[MAX_PATH] = {};  // 260 characters with the terminating NUL

  OPENFILENAMEA dialog;
  ZeroMemory(&dialog, sizeof dialog);
  dialog.lStructSize = sizeof(OPENFILENAMEA);
  dialog.hwndOwner = static_cast<HWND>(owner);
  dialog.lpstrFilter = filterText.c_str();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = "Select a File";
  dialog.Flags = flags;

  if (GetOpenFileNameA(&dialog) == 0) {
    return {};
  }
  return std::string(path);
}
