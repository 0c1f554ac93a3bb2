/*
 * Asking for the shared manager creates it if none exists.
 */
#include "audio/CDAsynchInitialiser.h"

#include "audio/CDAudioManager.h"

void CDAsynchInitialiser::main()
{
    CDAudioManager::sharedManager();
}
