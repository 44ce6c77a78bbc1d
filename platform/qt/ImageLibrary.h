#pragma once
// The image library "zelimg.dll" (beside the program, or in its installed data folder): named
// bitmaps (magenta made transparent) and named animations. Loaded once at start-up and kept
// for the program's lifetime.
//
// Contract: bitmap() of a name the library does not hold, or before load(), gives a null
// QPixmap; animation() then gives nullptr. The caller owns the QMovie it receives. Names compare
// without regard to case. load() reads the whole file; a file that is missing, unreadable or not
// a PE library leaves the library unloaded (any earlier contents are dropped) and errorText()
// gives the system's text for the failure.
#include <QMovie>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>

namespace zel {

class ImageLibrary {
  public:
    // The file name the program loads from its own folder (FindOwnFile, data).
    static constexpr const char* kFileName = "zelimg.dll";

    static ImageLibrary& instance();
    ~ImageLibrary();
    // Loads the library file; false with the system's error text in errorText() on failure.
    bool load(const QString& path);
    bool isLoaded() const;
    QString errorText() const;

    QPixmap bitmap(const QString& name) const;
    QMovie* animation(const QString& name, QObject* parent = nullptr) const;

    // What the library holds (for the picture overview and checks).
    QStringList bitmapNames() const;
    QStringList animationNames() const;

  private:
    ImageLibrary();
    struct Data;
    std::unique_ptr<Data> d_;
};

}  // namespace zel
