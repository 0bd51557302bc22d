#include "ui/shortcuts/direct_save_mime_data.h"

#include "core/exception_logging.h"
#include "ui/shortcuts/direct_save_x11.h"

#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

DirectSaveMimeData::DirectSaveMimeData(QMimeData* data, std::shared_ptr<ShortcutPasteboardWriterWithPromise> writer)
    : mWriter(std::move(writer))
{
    const std::unique_ptr<QMimeData> taken(data);
    for (const QString& type : taken->formats()) setData(type, taken->data(type));
}

QStringList DirectSaveMimeData::formats() const
{
    QStringList types = QMimeData::formats();
    types << QString::fromLatin1(kDirectSaveMimeType);
    return types;
}

bool DirectSaveMimeData::hasFormat(const QString& type) const
{
    return type == QLatin1String(kDirectSaveMimeType) || QMimeData::hasFormat(type);
}

void DirectSaveMimeData::offerName() const
{
    OfferDirectSaveName(QString::fromStdString(mWriter->fileName()));
}

void DirectSaveMimeData::OfferNameWhenDragRuns(QMimeData* data)
{
    // The drag's window owns the drag's selection only once the drag runs.
    if (auto* direct = dynamic_cast<DirectSaveMimeData*>(data))
        QTimer::singleShot(0, direct, [direct] { direct->offerName(); });
}

QByteArray DirectSaveMimeData::saveTo(const QByteArray& address) const
{
    const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
    const QString host = url.host();
    // A receiver on another machine names a path this one cannot write.
    if (!url.isValid() || !url.isLocalFile() ||
        !(host.isEmpty() || host == QLatin1String("localhost") || host == QSysInfo::machineHostName()))
        return "F";
    const QString path = url.toLocalFile();
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return "F";
    std::optional<PromiseResult> result;
    QEventLoop waiting;
    mWriter->writePromiseToURL(std::filesystem::path(path.toStdString()), [&](PromiseResult outcome) {
        result = outcome;
        waiting.quit();
    });
    // The receiver waits for the answer; the download runs meanwhile.
    if (!result) waiting.exec();
    return *result ? "E" : "S";
}

QVariant DirectSaveMimeData::retrieveData(const QString& type, QMetaType preferred) const
{
    if (type != QLatin1String(kDirectSaveMimeType)) return QMimeData::retrieveData(type, preferred);
    // One save per drag, whoever asks again.
    if (mAnswer) return *mAnswer;
    const std::optional<QByteArray> address = DirectSaveAddress();
    // Asked without a receiver's address: no direct save is under way.
    if (!address) return QByteArray();
    try {
        mAnswer = saveTo(*address);
    } catch (...) {
        LogCurrentException();
        mAnswer = "E";
    }
    EndDirectSave();
    return *mAnswer;
}
