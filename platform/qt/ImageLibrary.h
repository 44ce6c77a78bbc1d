#pragma once
// The image library "zelimg.dll" beside the program: named bitmaps (magenta made transparent)
// and named animations. Loaded once at start-up and kept for the program's lifetime.
//
// Contract: bitmap() of a name the library does not hold, or before load(), gives a null
// QPixmap; animation() then gives nullptr. The caller owns the QMovie it receives.
#include <QMovie>
#include <QPixmap>
#include <QString>

namespace zel {

class ImageLibrary {
  public:
    static ImageLibrary& instance();
    // Loads the library file; false with the system's error text in errorText() on failure.
    bool load(const QString& path);
    bool isLoaded() const;
    QString errorText() const;

    QPixmap bitmap(const QString& name) const;
    QMovie* animation(const QString& name, QObject* parent = nullptr) const;

  private:
    ImageLibrary() = default;
    struct Data;
    Data* d_ = nullptr;
};

}  // namespace zel
