#pragma once
// The session data object seen through Qt's clipboard and drag-and-drop: a QMimeData that asks
// the data object only when a consumer asks Qt for a format, never when it is created.
//
// Formats offered:
// - "text/plain": the registry text (with its DefaultACLs section), decoded from Windows-1252;
// - sessionMimeType(format name): the session record block of the private format, under the
//   name by which Qt on Windows also exposes a registered clipboard format;
// - "text/uri-list": one file named format name + ".REG" holding the registry text, written when
//   asked into a private temporary folder that is removed when the program ends.
// Ownership: the adapter shares the data object; Qt owns the adapter once it is handed over.
#include <QMimeData>
#include <memory>
#include <string>

#include "platform/registry/Registry.h"
#include "transfer/TZelConfigDragDataObject.h"


namespace zel {

// The MIME type of a private clipboard format ("ZELQMV" gives
// application/x-qt-windows-mime;value="ZELQMV").
QString sessionMimeType(const std::string& formatName);

class TZelSessionMimeData final : public QMimeData {
    Q_OBJECT
  public:
    explicit TZelSessionMimeData(std::shared_ptr<TZelConfigDragDataObject> object);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    const std::shared_ptr<TZelConfigDragDataObject>& dataObject() const { return object_; }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    QVariant textData() const;
    QVariant recordData() const;
    QVariant fileUrls() const;

    std::shared_ptr<TZelConfigDragDataObject> object_;
    QString privateMime_;
    mutable std::string folder_;  // this object's folder inside the private temporary folder
};

// A new adapter for the session's data object, with the logon flag read from "ExportLogonInfo"
// now; the caller owns it until it hands it to Qt (clipboard or drag). On the program's hive
// unless one is given.
TZelSessionMimeData* newSessionMimeData(const std::string& keyPath, const std::string& formatName,
                                        std::shared_ptr<reg::Hive> hive = nullptr);
// Copy: puts a data object for the session on the system clipboard, with the logon flag read
// from "ExportLogonInfo" now. On the program's hive unless one is given.
void copySessionToClipboard(const std::string& keyPath, const std::string& formatName,
                            std::shared_ptr<reg::Hive> hive = nullptr);
// Paste: writes the record block of the private format, if the data holds one, into the session
// key. false when there is none or it is damaged (then reported, nothing written).
bool pasteSessionFromMimeData(const QMimeData* data, const std::string& formatName,
                              reg::RegKey sessionKey);

}  // namespace zel
