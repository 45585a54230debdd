#pragma once
// The last four QDO or QDL files opened or saved, newest first, kept in the
// settings store across runs (group "Recent File List", keys File1 to File4).

#include <QObject>
#include <QString>
#include <QStringList>

namespace vorpel {

// The settings store's fixed key, opened by every part of Vorpel that keeps
// settings (window layout, recent files).
inline constexpr const char* kSettingsOrganization = "Vorpel";
inline constexpr const char* kSettingsApplication = "Vorpel";

class RecentFiles : public QObject {
    Q_OBJECT

  public:
    static constexpr int kMaxFiles = 4;

    explicit RecentFiles(QObject* parent = nullptr);

    // Newest first, at most kMaxFiles absolute paths.
    QStringList files() const { return files_; }

    // Puts path first (moving it when listed already) and stores the list.
    // Only files named *.QDO or *.QDL (any case) are kept; others are ignored.
    void add(const QString& path);
    // Takes path off the list (a file that no longer opens).
    void remove(const QString& path);

    // Whether a path names a file the list keeps: its suffix is QDO or QDL.
    static bool isListedKind(const QString& path);

  signals:
    void changed();

  private:
    void store();

    QStringList files_;
};

}  // namespace vorpel
