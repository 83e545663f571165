#pragma once

#include <string>
#include <string_view>

namespace zarvel::ui {

// One file type (UTF-8) as the open-file dialog takes it: UTF-16, the
// description and the pattern each ended by a zero character, the list by a
// second one.
std::wstring ToOpenFileFilter(std::string_view description, std::string_view pattern);

}  // namespace zarvel::ui
