#pragma once
// What goes wrong in a content or save file, and where: the file, the JSON
// pointer of the value (RFC 6901: "/root/children/2/components/0/speed") and
// what was expected. Printed as "FILE: PATH: MESSAGE", one line of bounded
// length whatever the file held (ErrorLine).

#include <string>
#include <vector>

#include "engine/core/ErrorLine.h"

namespace engine {

struct ContentError {
    std::string file;
    std::string path;
    std::string message;

    std::string Text() const { return ErrorLine(file + ": " + (path.empty() ? "/" : path) + ": " + message); }
};

using ContentErrors = std::vector<ContentError>;

}  // namespace engine
