#pragma once
// The reflected data the serializer and state-hash benchmarks walk: an enum,
// a record with a list, and a component holding one field of every kind.
// Included by one source of each benchmark program (it registers its types).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace tolm::bench {

enum class Mood { Calm, Angry };
TOLM_ENUM(Mood)
TOLM_REFLECT_ENUM(Mood, "bench.support.Mood") { e.Value("Calm", Mood::Calm).Value("Angry", Mood::Angry); }

struct Step {
    TOLM_RECORD(Step)
    engine::Vector3 at{1, 2, 3};
    float wait = 0.5f;
    std::vector<int> marks{1, 2, 3};
};
TOLM_REFLECT_RECORD(Step, "bench.support.Step") {
    r.Field<&Step::at>("at");
    r.Field<&Step::wait>("wait");
    r.Field<&Step::marks>("marks");
}

// A component with a field of every kind the reflection knows, as the
// game's saved and hashed components have; its reference points nowhere
// until a benchmark sets it.
class EveryKind : public engine::Component {
    TOLM_CLASS(EveryKind, engine::Component)
public:
    bool alive = true;
    int kills = 3;
    long score = 1234567;
    float speed = 2.5f;
    double clock = 10.25;
    std::string label = "every kind";
    engine::Vector2 aim{1, 2};
    engine::Vector3 home{1, 2, 3};
    engine::Quaternion turn;
    engine::Color tint;
    engine::Rect area{0, 0, 2, 1};
    Mood mood = Mood::Angry;
    Step next;
    std::vector<Step> route{8};
    std::vector<float> weights{1, 2, 3, 4, 5, 6, 7, 8};
    engine::Ref<engine::SceneObject> target;
};
TOLM_REFLECT(EveryKind, "bench.support.EveryKind") {
    t.Field<&EveryKind::alive>("alive");
    t.Field<&EveryKind::kills>("kills");
    t.Field<&EveryKind::score>("score");
    t.Field<&EveryKind::speed>("speed");
    t.Field<&EveryKind::clock>("clock");
    t.Field<&EveryKind::label>("label");
    t.Field<&EveryKind::aim>("aim");
    t.Field<&EveryKind::home>("home");
    t.Field<&EveryKind::turn>("turn");
    t.Field<&EveryKind::tint>("tint");
    t.Field<&EveryKind::area>("area");
    t.Field<&EveryKind::mood>("mood");
    t.Field<&EveryKind::next>("next");
    t.Field<&EveryKind::route>("route");
    t.Field<&EveryKind::weights>("weights");
    t.Field<&EveryKind::target>("target");
}

}  // namespace tolm::bench
