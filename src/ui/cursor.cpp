#include "ui/cursor.h"

#include "core/assertion.h"
#include "platform/run_loop.h"
#include "platform/ticks.h"
#include "system/file_ref.h"
#include "system/file_status.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace Utilities {

namespace {

// ---- Making a cursor current ----

// Whether the program's one override cursor is in place.
bool gOverrideInPlace = false;

void MakeCurrent(const QCursor& cursor)
{
    if (cursor.shape() == Qt::ArrowCursor) {
        if (gOverrideInPlace) {
            QGuiApplication::restoreOverrideCursor();
            gOverrideInPlace = false;
        }
        return;
    }
    if (gOverrideInPlace) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        gOverrideInPlace = true;
    }
}

// ---- Theme cursors ----

// The contextual-menu arrow, which Qt lacks: an arrow with a small menu
// beside its tail, drawn once.
const QImage& ContextualMenuImage()
{
    static const QImage image = [] {
        QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath arrow;
        arrow.moveTo(1.5, 1.5);
        arrow.lineTo(1.5, 16.5);
        arrow.lineTo(5, 13);
        arrow.lineTo(7.5, 19);
        arrow.lineTo(10, 18);
        arrow.lineTo(7.5, 12);
        arrow.lineTo(12, 12);
        arrow.closeSubpath();
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawPath(arrow);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(13.5, 12.5, 9, 10));
        for (double y = 15.5; y < 22; y += 2.5) painter.drawLine(QPointF(15, y), QPointF(21, y));
        return canvas;
    }();
    return image;
}

QCursor ThemeCursor(uint32_t number)
{
    switch (number) {
    case 1: return QCursor(Qt::DragCopyCursor);
    case 2: return QCursor(Qt::DragLinkCursor);
    case 3: return QCursor(QPixmap::fromImage(ContextualMenuImage()), 1, 1);
    case 4: return QCursor(Qt::IBeamCursor);
    case 5: return QCursor(Qt::CrossCursor);
    case 8: return QCursor(Qt::ClosedHandCursor);
    case 9: return QCursor(Qt::OpenHandCursor);
    case 10: return QCursor(Qt::PointingHandCursor);
    // Qt's resize cursors have no single-direction forms.
    case 15:
    case 16:
    case 17: return QCursor(Qt::SizeHorCursor);
    case 18: return QCursor(Qt::ForbiddenCursor);
    case 19:
    case 20:
    case 21: return QCursor(Qt::SizeVerCursor);
    // 22, the disappearing item, has no Qt form; it shows the arrow like
    // every number outside the table.
    default: return QCursor(Qt::ArrowCursor);
    }
}

class ThemeImpl final : public Cursor::Impl {
public:
    explicit ThemeImpl(uint32_t number) : mNumber(number) {}
    void Set() const override { MakeCurrent(ThemeCursor(mNumber)); }

private:
    uint32_t mNumber;
};

// ---- Image cursors ----

// Holds the drawn image rather than a QCursor, so that cursors kept in
// static storage hold no window-system object when the program ends.
class ImageImpl final : public Cursor::Impl {
public:
    ImageImpl(QImage image, QPoint hotSpot) : mImage(std::move(image)), mHotSpot(hotSpot) {}
    void Set() const override
    {
        if (mImage.isNull()) {
            MakeCurrent(QCursor(Qt::ArrowCursor));
        } else {
            MakeCurrent(QCursor(QPixmap::fromImage(mImage), mHotSpot.x(), mHotSpot.y()));
        }
    }

private:
    QImage mImage;
    QPoint mHotSpot;
};

QImage DrawThrough(const QImage& image, const QTransform& transform)
{
    // The canvas keeps the image's size: a transform that moves the drawing
    // keeps it inside only if it is built for that, as the mirrored busy
    // cursor's translation is.
    QImage canvas(image.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setTransform(transform);
    painter.drawImage(QRectF(0, 0, image.width(), image.height()), image);
    return canvas;
}

// ---- The running animation ----

struct RunningAnimation {
    std::optional<platform::RunLoop::TimerId> timer;
    std::optional<AnimatedCursor> current;  // a copy, for comparison
    double interval = -1.0;
    double lastChange = 0;
};

RunningAnimation& Running()
{
    static RunningAnimation running;
    return running;
}

// A frame interval as a timer period. An interval that is not a positive
// number of seconds (1 / 0 frames per second) must not overflow the
// conversion: it becomes the nearest period between a millisecond and a day.
platform::RunLoop::Duration TimerPeriod(double interval)
{
    constexpr double kShortest = 0.001, kLongest = 86400.0;
    double seconds = std::isnan(interval) ? kLongest : std::clamp(interval, kShortest, kLongest);
    return std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// ---- Cursor ----

Cursor::Cursor(uint32_t themeCursor) : mImpl(boost::make_shared<ThemeImpl>(themeCursor)) {}

Cursor::Cursor(const FileRef& imageFile, HotSpot hotSpot, const QTransform& transform)
{
    const auto file = FileRef::TryMake(imageFile);
    if (!file) ThrowFileStatus(kFileNotFoundStatus);
    QImage image;
    image.load(QFile::decodeName(QByteArray::fromStdString(file->GetPath())));
    QPoint mappedHotSpot = transform.map(QPointF(hotSpot.h, hotSpot.v)).toPoint();
    mImpl = boost::make_shared<ImageImpl>(image.isNull() ? QImage() : DrawThrough(image, transform), mappedHotSpot);
}

const Cursor& Cursor::Arrow()
{
    static const Cursor arrow(0);
    return arrow;
}

const Cursor& Cursor::ContextualMenuArrow()
{
    static const Cursor arrow(3);
    return arrow;
}

void Cursor::Set() const
{
    mImpl->Set();
    AnimatedCursor::Stop();
}

void Cursor::SetFrame() const
{
    mImpl->Set();
}

// ---- AnimatedCursor ----

AnimatedCursor::AnimatedCursor(const Cursor* cursors, uint32_t count) : mCursors(cursors, cursors + count)
{
    if (mCursors.empty()) {
        AssertionFailed("not mCursors.empty()", "Utilities::AnimatedCursor::AnimatedCursor(Utilities::Cursor *, UInt32)",
                        __FILE__, __LINE__);
    }
}

AnimatedCursor::AnimatedCursor(const AnimatedCursor& other) : mCursors(other.mCursors), mCurrent(other.mCurrent)
{
    if (mCursors.empty()) {
        AssertionFailed("not mCursors.empty()",
                        "Utilities::AnimatedCursor::AnimatedCursor(const Utilities::AnimatedCursor &)", __FILE__,
                        __LINE__);
    }
}

AnimatedCursor& AnimatedCursor::operator=(const AnimatedCursor& other)
{
    if (!HoldsSameCursors(other)) {
        mCursors = other.mCursors;
        mCurrent = other.mCurrent;
    }
    return *this;
}

bool AnimatedCursor::HoldsSameCursors(const AnimatedCursor& other) const
{
    return mCursors == other.mCursors;
}

void AnimatedCursor::Start(double interval)
{
    RunningAnimation& running = Running();
    if (running.current && running.interval == interval && running.current->HoldsSameCursors(*this)) return;
    Stop();
    const auto period = TimerPeriod(interval);
    running.timer = platform::RunLoop::Main().addTimer(period, period, [this] { Advance(); });
    running.current.emplace(*this);
    running.interval = interval;
    running.lastChange = 0;
}

void AnimatedCursor::Stop()
{
    RunningAnimation& running = Running();
    if (running.timer) {
        platform::RunLoop::Main().cancelTimer(*running.timer);
        running.timer.reset();
    }
    running.current.reset();
    running.interval = -1.0;
}

double AnimatedCursor::RunningInterval() { return Running().current ? Running().interval : -1.0; }

void AnimatedCursor::Advance()
{
    AdvanceAt(platform::TickCount() / double(platform::kTicksPerSecond));
}

void AnimatedCursor::AdvanceAt(double now)
{
    RunningAnimation& running = Running();
    // A tick that comes early by more than a tenth of the interval is skipped.
    if (running.interval * 0.9 + running.lastChange > now) return;
    mCursors[mCurrent].SetFrame();
    mCurrent = (mCurrent + 1) % mCursors.size();
    running.lastChange = now;
}

}  // namespace Utilities
