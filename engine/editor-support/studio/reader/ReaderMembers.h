#pragma once
// The members every reader class declares and defines alike, written once.
//
// STUDIO_NODE_READER(Reader) opens the body of a node reader's class: the
// constructor and destructor, protected (a reader is reached only through its
// instance); the instance, made on first use and kept for the process (null
// only when it cannot be allocated; the next call tries again); the object
// factory's creator, which hands out the instance; and the four operations of
// NodeReaderProtocol. What follows it in the class is public.
// STUDIO_WIDGET_READER(Reader) adds the two older roads of
// WidgetReaderProtocol. STUDIO_READER_INSTANCE(Reader), in the reader's
// source file (with <new> included), defines the instance and the creator;
// STUDIO_READER_REGISTERED(Reader) also registers the creator with the object
// factory under the class name (with base/ObjectFactory.h included).

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

#define STUDIO_NODE_READER(Reader)                                                                                     \
protected:                                                                                                             \
    Reader() = default;                                                                                                \
    ~Reader() override = default;                                                                                      \
                                                                                                                       \
public:                                                                                                                \
    static Reader* getInstance();                                                                                      \
    static void destroyInstance() {}                                                                                   \
    static e2d::Ref* createInstance();                                                                                 \
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,                  \
                                                              flatbuffers::FlatBufferBuilder* builder) override;       \
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;                               \
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;                                        \
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override

#define STUDIO_WIDGET_READER(Reader)                                                                                   \
    STUDIO_NODE_READER(Reader);                                                                                        \
    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;                       \
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override

#define STUDIO_READER_INSTANCE(Reader)                                                                                 \
    Reader* Reader::getInstance()                                                                                      \
    {                                                                                                                  \
        static Reader* instance = nullptr;                                                                             \
        if (!instance) {                                                                                               \
            instance = new (std::nothrow) Reader();                                                                    \
        }                                                                                                              \
        return instance;                                                                                               \
    }                                                                                                                  \
    e2d::Ref* Reader::createInstance()                                                                                 \
    {                                                                                                                  \
        return getInstance();                                                                                          \
    }

#define STUDIO_READER_REGISTERED(Reader)                                                                               \
    STUDIO_READER_INSTANCE(Reader)                                                                                     \
    namespace {                                                                                                        \
    const e2d::ObjectFactory::TInfo Reader##Registration(#Reader, &Reader::createInstance);                            \
    }

namespace studio {

// The usual createNodeFromTable: a new node of class N (N::create()) with
// `options` applied through the reader's own applyOptionsTable; null when it
// cannot be made.
template <class N> e2d::Node* createApplied(NodeReaderProtocol* reader, const flatbuffers::Table* options)
{
    N* node = N::create();
    if (node) {
        reader->applyOptionsTable(node, options);
    }
    return node;
}

// The usual verifyOptionsTable: `table` is an options table of type T that
// checks out with `verifier`; a widget's table must also hold the common
// widget options.
template <class T> bool verifyTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const T*>(table);
    return options && options->Verify(verifier);
}
template <class T> bool verifyWidgetTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const T*>(table);
    return options && options->Verify(verifier) && options->widgetOptions();
}

} // namespace studio
