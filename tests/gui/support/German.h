// VarnoPad in German while it lives: the German translation installed, and
// removed again however the test ends, so that no other test reads German.
#pragma once

class QTranslator;

namespace guitest {

class German {
public:
    German();
    ~German();
    German(const German&) = delete;
    German& operator=(const German&) = delete;
    bool installed() const { return translator_ != nullptr; }

private:
    QTranslator* translator_;
};

}  // namespace guitest
