#pragma once
// ContentProblem: what an object's own content checks find wrong in its
// authored values, beyond each field's type and bounds. The content loader
// reports it with the file and the JSON path, and the file fails to load.

#include <string>

namespace engine {

struct ContentProblem {
    // Where: for a component, the field's name ("" for the component as a
    // whole); for a data asset, a JSON pointer below its "fields" ("/states/0/name").
    std::string field;
    std::string message;
};

}  // namespace engine
