/*
 * Registers the enum, records, components and data asset of the content tests under the names that
 * content files use for them. A loader error is worded from these entries: it lists a class's
 * fields by these names, and names a record or enum by its full name, such as
 * test.content.Waypoint. Renaming or reordering an entry can therefore break messages the tests
 * compare in full.
 */
#include "tests/engine/content/ContentKinds.h"

namespace content_test {

TOLM_REFLECT_ENUM(Mode, "test.content.Mode") {
    // The value 2 has no name, and a file that gives it is refused.
    e.Value("Idle", Mode::Idle).Value("Chase", Mode::Chase).Value("Flee", Mode::Flee);
}

TOLM_REFLECT_RECORD(Stats, "test.content.Stats") {
    r.Field<&Stats::hp>("hp");
    r.Field<&Stats::armour>("armour");
    r.Field<&Stats::drops>("drops");
}

TOLM_REFLECT_RECORD(Waypoint, "test.content.Waypoint") {
    r.Field<&Waypoint::at>("at");
    r.Field<&Waypoint::wait>("wait");
    r.Field<&Waypoint::lookAt>("lookAt");
}

TOLM_REFLECT(Kinds, "test.content.Kinds") {
    t.Field<&Kinds::flag>("flag");
    t.Field<&Kinds::count>("count");
    t.Field<&Kinds::big>("big");
    t.Field<&Kinds::speed>("speed");
    t.Field<&Kinds::precise>("precise");
    t.Field<&Kinds::label>("label");
    t.Field<&Kinds::v2>("v2");
    t.Field<&Kinds::v3>("v3");
    t.Field<&Kinds::v4>("v4");
    t.Field<&Kinds::turn>("turn");
    t.Field<&Kinds::tint>("tint");
    t.Field<&Kinds::area>("area");
    t.Field<&Kinds::mode>("mode");
    t.Field<&Kinds::stats>("stats");
    t.Field<&Kinds::numbers>("numbers");
    t.Field<&Kinds::route>("route");
    t.Field<&Kinds::targets>("targets");
    // Without kSerializedField a content file cannot set this field: it is reported as unknown.
    t.Field<&Kinds::notSaved>("notSaved", engine::kPublicField);
}

TOLM_REFLECT(Door, "test.content.Door") {
    t.Field<&Door::neededKillCount>("neededKillCount");
    t.Field<&Door::openSpeed>("openSpeed");
}

TOLM_REFLECT(Turret, "test.content.Turret") {
    t.Field<&Turret::range>("range");
    t.Field<&Turret::bullet>("bullet");
    t.Field<&Turret::muzzle>("muzzle");
}

TOLM_REFLECT(Tuning, "test.content.Tuning") {
    t.Field<&Tuning::gravity>("gravity");
    t.Field<&Tuning::title>("title");
    t.Field<&Tuning::mode>("mode");
    t.Field<&Tuning::enemy>("enemy");
    // Still serialized, so files can set it, but kHiddenField keeps its value out of error
    // messages: a wrong type reads "got a number", not the number.
    t.Field<&Tuning::key>("key", engine::kPublicField | engine::kSerializedField | engine::kHiddenField);
}

TOLM_REFLECT(Links, "test.content.Links") {
    t.Field<&Links::object>("object");
    t.Field<&Links::transform>("transform");
    t.Field<&Links::door>("door");
    t.Field<&Links::prefab>("prefab");
    t.Field<&Links::tuning>("tuning");
    t.Field<&Links::doors>("doors");
}

}  // namespace content_test
