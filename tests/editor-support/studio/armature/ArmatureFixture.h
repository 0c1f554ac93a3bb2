/*
 * Gives each armature test a fresh data manager and two functions that yield comparable tables of
 * text. One walks what the manager holds after a load, the other works out the same lines from the
 * description the files were made from, so a test can compare the two vectors directly. Both must
 * format each line alike and sort at the end, so a field added on one side has to be added on the
 * other. Armature and animation are looked up by name, but textures are listed for the whole
 * manager, so files left loaded can show up in the table.
 */
#pragma once
// The studio fixture plus the armature singletons reset after every test,
// and a description of loaded armature data as a table of text lines
// (bones, displays, movements, tracks, key frames, textures) that the file
// forms are compared on.

#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "fixtures/ArmatureFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace e2d::test {

class ArmatureFixture : public StudioFixture {
protected:
    // Destroys the manager before the base teardown runs, so the data it holds is let go while the
    // base's state is still in place. Armatures left registered would otherwise still be found by
    // the next test.
    void TearDown() override
    {
        ::studio::ArmatureDataManager::destroyInstance();
        StudioFixture::TearDown();
    }

    static std::string n(float value)
    {
        char text[32];
        // Magnitudes that would round to zero are replaced by 0, since -0.0002 would otherwise
        // print as "-0.000" and differ from "0.000" in the text comparison.
        std::snprintf(text, sizeof text, "%.3f", std::fabs(value) < 0.0005f ? 0.0f : value);
        return text;
    }

    // Every object the manager holds for the armature of that name, sorted.
    static std::vector<std::string> describe(const std::string& name)
    {
        using namespace ::studio;
        std::vector<std::string> lines;
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        // A missing armature or animation adds no lines, so a failed load shows as a difference
        // between the tables instead of a null access.
        if (ArmatureData* armature = manager->getArmatureData(name)) {
            for (const auto& entry : armature->bones) {
                const BoneData* bone = entry.second;
                std::string line = "bone " + bone->name + " parent=" + bone->parentName +
                                   " z=" + std::to_string(bone->zOrder) + " at=" + n(bone->x) + "," + n(bone->y);
                for (const DisplayData* display : bone->displays)
                    line += " " + std::to_string(display->displayType) + ":" + display->displayName;
                lines.push_back(line);
            }
        }
        if (AnimationData* animation = manager->getAnimationData(name)) {
            for (const auto& entry : animation->movements) {
                const MovementData* m = entry.second;
                // The loop flag is promoted to int here and prints as 0 or 1.
                lines.push_back("movement " + m->name + " dr=" + std::to_string(m->duration) +
                                " lp=" + std::to_string(m->loop) + " to=" + std::to_string(m->blendInFrames) +
                                " drTW=" + std::to_string(m->tweenFrames) + " twE=" + std::to_string(m->tweenEasing) +
                                " sc=" + n(m->scale));
                for (const auto& trackEntry : m->boneMovements) {
                    const MovementBoneData* t = trackEntry.second;
                    const std::string at = m->name + "/" + t->name;
                    lines.push_back("track " + at + " dl=" + n(t->delay) +
                                    " frames=" + std::to_string(t->frames.size()));
                    // Position within the track, kept apart from frameIndex, which is the time at
                    // which the key frame starts.
                    int i = 0;
                    for (const FrameData* f : t->frames) {
                        lines.push_back("frame " + at + "#" + std::to_string(i++) +
                                        " fi=" + std::to_string(f->frameIndex) + " dr=" + std::to_string(f->duration) +
                                        " pos=" + n(f->x) + "," + n(f->y) + " skew=" + n(f->skewX) + "," + n(f->skewY) +
                                        " scale=" + n(f->scaleX) + "," + n(f->scaleY) +
                                        " dI=" + std::to_string(f->displayIndex) +
                                        " twE=" + std::to_string(f->tweenEasing) + " evt=" + f->event);
                    }
                }
            }
        }
        for (const auto& entry : manager->getTextureDatas()) {
            const TextureData* texture = entry.second;
            std::string line = "texture " + texture->name + " pivot=" + n(texture->pivotX) + "," + n(texture->pivotY);
            for (const ContourData* contour : texture->contours) {
                line += " [";
                for (const auto& v : contour->vertices)
                    line += n(v.x) + "," + n(v.y) + ";";
                line += "]";
            }
            lines.push_back(line);
        }
        // The containers need not iterate in the order of the description, so both tables are
        // sorted before they are compared.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The same table, worked out from the description: durations become
    // indices and each track gains a closing frame copied from its last.
    static std::vector<std::string> expected(const armature::ArmatureSpec& spec)
    {
        std::vector<std::string> lines;
        for (const auto& bone : spec.bones) {
            // Bones are expected at the origin, so the position is a constant here rather than
            // taken from the description.
            std::string line = "bone " + bone.name + " parent=" + bone.parent + " z=" + std::to_string(bone.z) +
                               " at=" + n(0) + "," + n(0);
            for (const auto& display : bone.displays)
                line += std::string(" ") + (display.armature ? "1" : "0") + ":" + display.name;
            lines.push_back(line);
        }
        for (const auto& m : spec.movements) {
            lines.push_back("movement " + m.name + " dr=" + std::to_string(m.duration) +
                            " lp=" + std::to_string(m.loop) + " to=" + std::to_string(m.blendInFrames) + " drTW=" +
                            std::to_string(m.tweenFrames) + " twE=" + std::to_string(m.tweenEasing) + " sc=" + n(1));
            for (const auto& t : m.tracks) {
                const std::string at = m.name + "/" + t.bone;
                lines.push_back("track " + at + " dl=" + n(t.delay) + " frames=" + std::to_string(t.frames.size() + 1));
                int index = 0;
                std::size_t i = 0;
                // The pass with i equal to the frame count is the closing frame, which reuses the
                // last entry. A track needs at least one key frame: with none, size() - 1 wraps
                // round and frames[0] does not exist.
                for (; i <= t.frames.size(); ++i) {
                    const auto& f = t.frames[std::min(i, t.frames.size() - 1)];
                    const bool closing = i == t.frames.size();
                    // The closing line repeats the last frame's values, duration included, but has
                    // no event, so one event is not expected twice.
                    lines.push_back("frame " + at + "#" + std::to_string(i) + " fi=" + std::to_string(index) +
                                    " dr=" + std::to_string(f.duration) + " pos=" + n(f.x) + "," + n(f.y) +
                                    " skew=" + n(f.skewX) + "," + n(f.skewY) + " scale=" + n(f.scaleX) + "," +
                                    n(f.scaleY) + " dI=" + std::to_string(f.displayIndex) +
                                    " twE=" + std::to_string(f.tweenEasing) + " evt=" + (closing ? "" : f.event));
                    // Durations of 4 and 6 give the indices 0, 4 and 10, the last being the
                    // closing frame's.
                    index += f.duration;
                }
            }
        }
        for (const auto& texture : spec.textures) {
            std::string line = "texture " + texture.name + " pivot=" + n(texture.pivotX) + "," + n(texture.pivotY);
            for (const auto& contour : texture.contours) {
                line += " [";
                for (const auto& v : contour)
                    line += n(v.first) + "," + n(v.second) + ";";
                line += "]";
            }
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace e2d::test
