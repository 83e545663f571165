#include "module_names.h"

namespace zarvel::ui {
namespace {

std::size_t FileNameStart(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring_view::npos ? 0 : slash + 1;
}

// Where the extension's dot stands, or the end when the file name has none.
std::size_t ExtensionStart(std::wstring_view path) {
  const std::size_t name = FileNameStart(path);
  const std::size_t dot = path.find_last_of(L'.');
  return dot == std::wstring_view::npos || dot < name ? path.size() : dot;
}

}  // namespace

std::wstring AppNameFromModulePath(std::wstring_view path) {
  const std::size_t name = FileNameStart(path);
  return std::wstring(path.substr(name, ExtensionStart(path) - name));
}

std::wstring HelpPathFromModulePath(std::wstring_view path, std::wstring_view name) {
  return std::wstring(path.substr(0, FileNameStart(path))) + std::wstring(name);
}

}  // namespace zarvel::ui
