// The file-reading factories of the legacy containers. They live with the
// file system because engine_base cannot depend on it; linking
// engine_platform brings them in.

#include "base/__Array.h"
#include "base/__String.h"
#include "platform/FileUtils.h"

namespace e2d {

__String* __String::createWithContentsOfFile(const std::string& filename)
{
    FileUtils* fs = FileUtils::getInstance();
    return create(fs ? fs->getStringFromFile(filename) : std::string());
}

__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& filename)
{
    FileUtils* fs = FileUtils::getInstance();
    ValueVector values = fs ? fs->getValueVectorFromFile(filename) : ValueVector();
    auto* array = new (std::nothrow) __Array();
    if (!array)
        return nullptr;
    if (!array->initWithCapacity(static_cast<ssize_t>(values.size()))) {
        delete array;
        return nullptr;
    }
    for (const auto& value : values) {
        // Made without the pool: this variant may run off the main thread.
        auto* text = new (std::nothrow) __String(value.asString());
        if (!text)
            continue;
        array->addObject(text);
        text->release();
    }
    return array;
}

__Array* __Array::createWithContentsOfFile(const std::string& filename)
{
    __Array* array = createWithContentsOfFileThreadSafe(filename);
    if (array)
        array->autorelease();
    return array;
}

} // namespace e2d
