#pragma once

#include <QtGlobal>

// The one instance of a controller that the program builds and registers, for the code that reaches it
// through `shared()`. Tests build their own and register nothing.
template <typename T> class ProgramShared {
public:
    static T &shared()
    {
        Q_ASSERT_X(slot(), "shared", "the program registers its instance first");
        return *slot();
    }
    static void setShared(T *instance) { slot() = instance; }
    // Views built without the program around them (tests, previews) find none.
    static bool hasShared() { return slot() != nullptr; }

private:
    static T *&slot()
    {
        static T *instance = nullptr;
        return instance;
    }
};
