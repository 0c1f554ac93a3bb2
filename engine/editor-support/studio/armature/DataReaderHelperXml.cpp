#include "editor-support/studio/armature/DataReaderHelper.h"

#include "base/Log.h"

namespace studio {

void DataReaderHelper::addDataFromXml(const std::string& /*content*/, DecodeContext* context)
{
    e2d::log("armature file %s: this format is not read", context->filePath.c_str());
}

} // namespace studio
