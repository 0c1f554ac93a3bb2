#pragma once
// One fuzz input through the manifest reader: whatever loads must hold
// only paths that stay inside their folder, describe itself consistently,
// compare equal to itself and survive writing download states back. Shared
// by the libFuzzer target and the corpus replay test.

#include "network/Manifest.h"
#include "platform/SafeName.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runManifestInput(const uint8_t* data, size_t size)
{
    using e2d::extension::Manifest;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Manifest* manifest = new Manifest();
    manifest->setUpdating(size % 2 == 1);
    const bool loaded = manifest->parseText(text, "fuzz/project.manifest");
    std::string problem;
    if (loaded != manifest->isLoaded())
        problem = "parseText disagrees with isLoaded";
    else if (loaded && !manifest->isVersionLoaded())
        problem = "loaded without its version";
    else if (!loaded && !manifest->getAssets().empty())
        problem = "assets kept by a manifest that did not load";
    if (problem.empty() && loaded) {
        const std::string& packageUrl = manifest->getPackageUrl();
        if (!packageUrl.empty() && packageUrl.back() != '/')
            problem = "package URL without its trailing slash";
        for (const auto& entry : manifest->getAssets()) {
            if (!e2d::isSafeRelativeName(entry.second.path))
                problem = "an asset path leaves its folder";
        }
        if (manifest->getManifestRoot() != "fuzz/")
            problem = "manifest root not taken from the path";
        if (manifest->getGroups().size() < manifest->getGroupVersions().size())
            problem = "a group version without its group";
        if (!manifest->versionEquals(manifest) || !manifest->versionGreater(manifest, nullptr))
            problem = "the version differs from itself";
        if (!manifest->diffAssets(manifest).empty())
            problem = "differences with itself";
        for (const auto& entry : manifest->getAssets()) {
            manifest->setAssetDownloadState(entry.first, Manifest::DOWNLOADED);
            if (manifest->getAssets().at(entry.first).downloadState != Manifest::DOWNLOADED)
                problem = "a download state was not recorded";
        }
    }
    manifest->release();
    return problem;
}
