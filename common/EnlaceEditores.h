#pragma once
// TEnlaceEditores: plain Qt editors bound to the fields of one data set, as
// the data-aware editors of a detail form: each shows its field of the
// current row and follows the cursor, the edits and the posts, and writes
// what the user types into the field while the data set is being edited
// (as it is typed, and once more before a post). Combo boxes of a fixed list
// bind themselves (TcxMaDBComboBox::SetDataBinding).
//   - a line edit shows the field's Text and writes through SetText (an
//     empty text writes null); a date field's editor writes when it is left;
//   - a check box is checked when the field holds the "yes" value and writes
//     the "yes" or the "no" value;
//   - a date edit shows the field's date and writes the date chosen; its
//     minimum date stands for an empty field (shown as its special value
//     text, a blank);
//   - a plain text edit (a memo) shows and writes the field's text.
// A value the field refuses shows its message in the error box and the
// editor shows the field again.
#include "common/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class QWidget;

namespace datos {

class TEnlaceEditores : public QObject {
public:
    explicit TEnlaceEditores(TDataSet* ds, QObject* padre = nullptr);
    ~TEnlaceEditores() override;

    TDataSet* DataSet() const;
    void Edicion(QLineEdit* editor, const QString& campo);
    void Casilla(QCheckBox* casilla, const QString& campo, const QString& si = QStringLiteral("S"),
                 const QString& no = QStringLiteral("N"));
    // vacio: the editor's minimum time (00:00) stands for an empty field,
    // shown blank, as a date edit's minimum date does. Typed as a mask: a
    // digit replaces the one under the cursor, the first letter of a.m. or
    // p.m. turns the half of the day.
    void Hora(QTimeEdit* editor, const QString& campo, bool vacio = false);
    void Fecha(QDateEdit* editor, const QString& campo);
    void Memo(QPlainTextEdit* editor, const QString& campo);
    // Writes the editor's text into its field now (after code changed it).
    void Escribir(QWidget* editor);
    // Every editor shows its field again.
    void Mostrar();
    // The field an editor is bound to (null when it is not bound).
    TField* CampoDe(const QWidget* editor) const;

private:
    class Enlace;
    struct Editor {
        QPointer<QWidget> widget;
        QString campo;
        QString si, no;      // check boxes
        bool vacio = false;  // time edits: the minimum is an empty field
    };
    bool Editando() const;
    void Mostrar(Editor& e);
    void Escribir(Editor& e);
    Editor* Buscar(const QWidget* w);

    std::unique_ptr<Enlace> enlace_;
    std::vector<Editor> editores_;
    const Editor* escribiendo_ = nullptr;
};

}  // namespace datos
