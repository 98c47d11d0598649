#pragma once
// The band editors' windows: the band type chooser ("插入新 band"), the data-source
// chooser of data bands and the cross data band's per-band sources (both "Band 数据源"),
// and the group editor ("分组"). Their decisions are in band_editors.h; a window only
// shows them and hands back the text to store.

#include "designer/band_editors.h"
#include "designer/designer_windows.h"

#include <QDialog>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace nq {

class TnqBandView;
class TnqPage;
class TnqReport;

// "插入新 band": radio buttons for band types 0 to 21 in two columns, those the page
// cannot take disabled, the first enabled one chosen.
class BandTypeDialog : public QDialog {
public:
    BandTypeDialog(const TnqReport& report, int pageIndex, QWidget* parent = nullptr);
    QRadioButton* Button(int bandType) const { return buttons_[size_t(bandType)]; }
    std::optional<int> ChosenType() const;

private:
    std::array<QRadioButton*, kChoosableBandTypes> buttons_{};
};

// The type chosen in the window, or nothing when it was cancelled.
std::optional<int> chooseBandType(QWidget* parent, const TnqReport& report, int pageIndex);

// "Band 数据源" of a master, detail or sub-detail data band.
class DataSourceDialog : public QDialog {
public:
    DataSourceDialog(const TnqReport& report, const std::string& dataSource,
                     QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    QLineEdit* Count() const { return count_; }
    // The data-source text the chosen entry stands for.
    std::string DataSourceText() const;

private:
    void choiceChanged();

    const TnqReport& report_;
    QListWidget* list_ = nullptr;
    QLineEdit* count_ = nullptr;
};

// "Band 数据源" of a cross data band: a source per listed band.
class CrossSourceDialog : public QDialog {
public:
    CrossSourceDialog(const TnqReport& report, TnqPage& page, const std::string& dataSource,
                      QWidget* parent = nullptr);
    QListWidget* Bands() const { return bands_; }
    QComboBox* Source() const { return source_; }
    QLineEdit* Count() const { return count_; }
    const std::vector<CrossBandSource>& Sources() const { return sources_; }
    // "Name=Source;" for every listed band.
    std::string DataSourceText() const { return composeCrossSources(sources_); }

private:
    void showBand();
    void storeChoice();

    const TnqReport& report_;
    std::vector<CrossBandSource> sources_;
    QListWidget* bands_ = nullptr;
    QComboBox* source_ = nullptr;
    QLineEdit* count_ = nullptr;
    bool showing_ = false;
};

// "分组": the group header's condition, with the expression builder a button away.
class GroupDialog : public QDialog {
public:
    GroupDialog(TnqReport& report, const std::string& condition, QWidget* parent = nullptr);
    QLineEdit* Condition() const { return condition_; }
    QToolButton* InsertButton() const { return insert_; }
    std::string ConditionText() const;

private:
    TnqReport& report_;
    QLineEdit* condition_ = nullptr;
    QToolButton* insert_ = nullptr;
};

// A band's double-click editor: the data-source chooser of data bands, the cross editor
// of the cross data band, the group editor of group headers; nothing for other bands.
bool editBand(DesignerContext& context);
// The viewer's DataSource row: the chooser or the cross editor.
bool editBandDataSource(DesignerContext& context);

// Registers the band's editor and the viewer's data-source editor.
void registerBandEditors();

} // namespace nq
