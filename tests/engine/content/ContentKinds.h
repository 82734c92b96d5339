#pragma once
// Reflected classes the content tests, the fuzzer and the format example
// build from: one component with a field of every kind, components that
// refer to other objects, and a data asset.

#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace content_test {

enum class Mode { Idle = 0, Chase = 1, Flee = 4 };
TOLM_ENUM(Mode)

struct Stats {
    TOLM_RECORD(Stats)
    int hp = 10;
    float armour = 0.5f;
    std::vector<int> drops;
};

struct Waypoint {
    TOLM_RECORD(Waypoint)
    engine::Vector3 at;
    float wait = 0;
    engine::Ref<engine::SceneObject> lookAt;
};

// One field of every kind a component may declare.
class Kinds : public engine::Component {
    TOLM_CLASS(Kinds, engine::Component)
public:
    bool flag = false;
    int count = 0;
    long big = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Vector4 v4;
    engine::Quaternion turn;
    engine::Color tint;
    engine::Rect area;
    Mode mode = Mode::Idle;
    Stats stats;
    std::vector<int> numbers;
    std::vector<Waypoint> route;
    std::vector<engine::Ref<engine::SceneObject>> targets;
    int notSaved = 0;  // registered without kSerializedField
};

class Door : public engine::Component {
    TOLM_CLASS(Door, engine::Component)
public:
    int neededKillCount = 5;
    float openSpeed = 1;
};

class Turret : public engine::Component {
    TOLM_CLASS(Turret, engine::Component)
public:
    float range = 4;
    engine::Ref<engine::SceneObject> bullet;  // a template to fire
    engine::Ref<engine::Transform> muzzle;
};

class Tuning : public engine::DataAsset {
    TOLM_CLASS(Tuning, engine::DataAsset)
public:
    float gravity = -9.8f;
    std::string title;
    Mode mode = Mode::Idle;
    engine::Ref<engine::SceneObject> enemy;  // a template
    std::string key;                         // hidden, as keys are
};

// A reference to each kind of target a field can declare.
class Links : public engine::Component {
    TOLM_CLASS(Links, engine::Component)
public:
    engine::Ref<engine::SceneObject> object;
    engine::Ref<engine::Transform> transform;
    engine::Ref<Door> door;
    engine::Ref<engine::SceneObject> prefab;
    engine::Ref<Tuning> tuning;
    std::vector<engine::Ref<Door>> doors;
};

}  // namespace content_test
