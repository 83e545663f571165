#pragma once

#include <string>
#include <string_view>

namespace zarvel::ui {

// "description|pattern|" (UTF-8) as the open-file dialog takes it: UTF-16,
// each part ended by a zero character, the list by a second one.
std::wstring ToOpenFileFilter(std::string_view filter);

}  // namespace zarvel::ui
