#pragma once
// The application's version ("0.1.0"): what the stored settings remember
// across updates and what reports name. It is the project's version in the
// top-level CMakeLists.txt, compiled in, unless code sets another for the
// rest of the run (tests that play an update, tools).

#include <string>
#include <string_view>

namespace engine {

const std::string& ApplicationVersion();
void ApplicationVersion(std::string_view version);

}  // namespace engine
