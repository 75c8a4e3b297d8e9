#include "bench/driver/IdleProcesses.h"

#include "harness/TestChild.h"

namespace bench {

IdleProcesses::IdleProcesses(int count) {
    for (int i = 0; i < count; ++i) {
        client::ChildOptions options;
        options.program = "sleep";
        options.searchPath = true;
        options.args = {"3600"};
        options.in = client::ChildStream::Null;
        options.out = client::ChildStream::Null;
        options.err = client::ChildStream::Null;
        // No descriptor of ours per child: hundreds of them would crowd
        // this process's table.
        options.processDescriptor = false;
        children_.push_back(std::make_unique<client::ChildProcess>(harness::testChild(options)));
    }
}

IdleProcesses::~IdleProcesses() {
    for (auto& child : children_)
        child->kill();
}

}  // namespace bench
