/*
 * Holds the installed link as a plain pointer; install returns the old one, which stays undeleted
 * here.
 */
#include "platform/DirectorLink.h"

namespace e2d {

namespace {
DirectorLink* s_directorLink = nullptr;
}

DirectorLink* DirectorLink::install(DirectorLink* link)
{
    DirectorLink* old = s_directorLink;
    s_directorLink = link;
    return old;
}

DirectorLink* DirectorLink::get()
{
    return s_directorLink;
}

} // namespace e2d
