// Loaded into the client by its tests (LD_PRELOAD). It takes the client's
// main over from the C library's start routine, so its line is written once
// the program's static initialisers have run and before its main begins: what
// the protobuf runtime's generated pool then holds of the game's messages.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <dlfcn.h>

#include <cstdio>

namespace {

using Main = int (*)(int, char**, char**);
using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

Main s_clientMain = nullptr;

int probedMain(int argc, char** argv, char** envp)
{
    const google::protobuf::DescriptorPool* pool = google::protobuf::DescriptorPool::generated_pool();
    // Asked before the lookup below, which builds the file's descriptors.
    const bool builtBefore = pool->InternalIsFileLoaded("message.proto");
    const google::protobuf::FileDescriptor* file = pool->FindFileByName("message.proto");
    if (!file) {
        std::fprintf(stderr, "schema probe: message.proto is not in the generated pool as main begins\n");
    } else {
        const google::protobuf::Descriptor* login = pool->FindMessageTypeByName("msg.LoginInitResp");
        const google::protobuf::Message* prototype =
            login ? google::protobuf::MessageFactory::generated_factory()->GetPrototype(login) : nullptr;
        std::fprintf(stderr,
                     "schema probe: message.proto is in the generated pool as main begins: package %s, %d "
                     "messages, %d enum; its descriptors were %s; msg.LoginInitResp %s\n",
                     file->package().c_str(), file->message_type_count(), file->enum_type_count(),
                     builtBefore ? "built already" : "not built yet",
                     prototype ? "has its default instance" : "has no default instance");
    }
    std::fflush(stderr);
    return s_clientMain(argc, argv, envp);
}

} // namespace

extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(), void (*rtldFini)(),
                                 void* stackEnd)
{
    auto next = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
    if (!next) {
        std::fprintf(stderr, "schema probe: no __libc_start_main to hand over to\n");
        return 127;
    }
    s_clientMain = main;
    return next(probedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
