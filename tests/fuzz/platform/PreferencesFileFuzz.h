#pragma once
// One fuzz input as a preferences file: the store reads it (or sets it aside
// as damaged), takes one more entry, writes itself out, and the file it wrote
// must read back with that entry. The same bytes as the file of a held lock
// name its holder only when they are a process id as a holder writes it
// (no leading zero) and a newline. Every input is run in one folder, left
// empty after it (a folder an input, in a run of millions, would grow what
// the writer remembers of the folders it looked through); the store must
// leave nothing in it but its file, the lock, and a damaged file moved
// aside. Shared by the libFuzzer target and the corpus replay test.

#include "platform/PreferenceStore.h"
#include "platform/PreferenceStoreLock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>

// "" when the input behaved, else what went wrong. `folder`: an empty
// folder, its name ending in "/", left empty.
inline std::string runPreferencesFileInput(const uint8_t* data, size_t size, const std::string& folder)
{
    const std::string path = folder + "UserDefault.prefs";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string problem;
    {
        e2d::PreferenceStore store(path);
        // Every number a stored entry can hold converts without overflow.
        if (const e2d::PreferenceStore::Entry* e = store.find("i"))
            (void)e2d::PreferenceStore::toInt(e->number, 0);
        if (const e2d::PreferenceStore::Entry* e = store.find("f"))
            (void)e2d::PreferenceStore::toFloat(e->number);
        e2d::PreferenceStore::Entry marker;
        marker.kind = e2d::PreferenceStore::Kind::String;
        marker.bytes = std::string("fuzz\n\0marker", 12);
        store.set("fuzz key", marker);
        if (!store.flush())
            problem = "the store could not write itself";
    }
    if (problem.empty()) {
        e2d::PreferenceStore again(path);
        const e2d::PreferenceStore::Entry* e = again.find("fuzz key");
        if (!e || e->bytes != std::string("fuzz\n\0marker", 12))
            problem = "the written file does not read back";
    }
    if (problem.empty()) {
        e2d::PreferenceStoreLock held(path + ".lock");
        {
            std::ofstream out(path + ".lock", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        e2d::PreferenceStoreLock refused(path + ".lock");
        const std::string text(reinterpret_cast<const char*>(data), size);
        const bool anId = size >= 2 && size <= e2d::PreferenceStoreLock::kMaxLockFileBytes && text[0] != '0' &&
                          text.find_first_not_of("0123456789") == size - 1 && text.back() == '\n';
        if (held.state() != e2d::PreferenceStoreLock::State::Held ||
            refused.state() != e2d::PreferenceStoreLock::State::HeldByAnother)
            problem = "a held lock was not refused";
        else if (refused.holder() != 0 && (!anId || std::to_string(refused.holder()) + "\n" != text))
            problem = "the lock file named a holder it does not hold";
    }
    std::remove(path.c_str());
    std::remove((path + ".broken").c_str());
    std::remove((path + ".lock").c_str());
    // Whatever else is there is the store's doing: named, then removed.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const struct dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (problem.empty())
                problem = "the store left '" + name + "' in its folder";
            std::remove((folder + name).c_str());
        }
        ::closedir(dir);
    }
    return problem;
}
