#pragma once
// What the runtime needs of the engine that hosts it: the texture of an atlas
// page, its release, and the bytes of a file. The host defines these three
// functions; the runtime calls them while it reads and disposes atlases and
// reads skeleton files.

namespace spine {
struct AtlasPage;
}

extern "C" {

// Loads the image at path as the page's texture: sets the page's renderer
// object, width and height. A page whose image cannot be loaded is left with
// a null renderer object and size 0 x 0.
void createAtlasPageTexture(spine::AtlasPage* page, const char* path);

// Releases what createAtlasPageTexture stored in the page.
void disposeAtlasPageTexture(spine::AtlasPage* page);

// The whole file, in a buffer the caller frees with free(); its size goes to
// length. Null for a missing, empty or unreadable file (length untouched).
char* readSkeletalFile(const char* path, int* length);
}
