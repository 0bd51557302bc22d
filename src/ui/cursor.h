// The mouse cursor. A Cursor is one of the standard cursors, named by its
// theme cursor number, or a cursor made from an image file; an
// AnimatedCursor shows a sequence of cursors in turn on a timer of the main
// run loop. The program has at most one running animation.
//
// A cursor made current becomes the application's override cursor; the
// arrow removes that override again, so every widget shows its own normal
// cursor (an I-beam over text) just as the platform's arrow gives way to them.
//
// Use: make cursors once and keep them (copies share one implementation),
// Set one, or Start an AnimatedCursor kept in static storage.
#pragma once

#include <QTransform>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Utilities {

class FileRef;

class Cursor {
public:
    // What a cursor is: one operation that makes it the current cursor.
    class Impl {
    public:
        virtual void Set() const = 0;

    protected:
        // Never destroyed through this class: the shared pointer destroys
        // the object through its own type.
        ~Impl() = default;
    };

    // Where the cursor points, in image coordinates, vertical first.
    struct HotSpot {
        int16_t v;
        int16_t h;
    };

    // A standard cursor: 0 arrow, 1 drag copy, 2 drag link, 3 contextual
    // menu, 4 I-beam, 5 crosshair, 8 closed hand, 9 open hand, 10 pointing
    // hand, 15 to 17 resize left, right, left-right, 18 operation not
    // allowed, 19 to 21 resize up, down, up-down, 22 disappearing item; any
    // other number shows the arrow.
    explicit Cursor(uint32_t themeCursor);
    // A cursor from an image file drawn through the transform into an image
    // of the same size, with the hot spot passed through the same transform.
    // OSError -43 when the file no longer exists; an image that cannot be
    // read shows the arrow.
    Cursor(const FileRef& imageFile, HotSpot hotSpot, const QTransform& transform = QTransform());

    static const Cursor& Arrow();                // theme cursor 0
    static const Cursor& ContextualMenuArrow();  // theme cursor 3

    // Makes this cursor current, then stops the running animation.
    void Set() const;
    // Makes this cursor current and leaves the animation running; the
    // animation shows its frames with it.
    void SetFrame() const;

    // The same cursor: both share one implementation.
    friend bool operator==(const Cursor& a, const Cursor& b) { return a.mImpl == b.mImpl; }

private:
    boost::shared_ptr<Impl> mImpl;
};

class AnimatedCursor {
public:
    // The sequence of count cursors from the array, in order; the next frame
    // is the first. A failed assertion for an empty sequence.
    AnimatedCursor(const Cursor* cursors, uint32_t count);
    // The same sequence, with the next frame at the same position.
    AnimatedCursor(const AnimatedCursor& other);
    // Leaves this one unchanged, position included, when both hold the same
    // cursors in the same order; otherwise becomes a copy of the other.
    AnimatedCursor& operator=(const AnimatedCursor& other);

    // Makes this the running animation, one frame every interval seconds.
    // An identical animation (the same cursors, the same interval) that is
    // already running goes on undisturbed. The timer calls this object, so
    // it must live until the animation stops.
    void Start(double interval);
    // Ends the running animation, if any.
    static void Stop();
    // The frame interval of the running animation; -1 when none runs.
    static double RunningInterval();

    // What the timer calls: shows the next frame when it is due, that is
    // when at least nine tenths of the interval have passed since the last
    // frame (ticks of 1/60 second).
    void Advance();
    // The same at a given time, in seconds of that clock.
    void AdvanceAt(double now);

private:
    bool HoldsSameCursors(const AnimatedCursor& other) const;

    std::vector<Cursor> mCursors;
    size_t mCurrent = 0;
};

}  // namespace Utilities
