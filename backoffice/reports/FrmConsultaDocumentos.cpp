/*
 * Puts a lower limit on the dates of a query screen. Colocar reads the initial period and ties
 * both date fields to ComprobarFecha, which has no effect while fechaInicial_ is invalid.
 */
#include "backoffice/reports/FrmConsultaDocumentos.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/Reafectacion.h"

#include <QDateEdit>

TFrmConsultaDocumentos::TFrmConsultaDocumentos(const QString& titulo, const QString& tituloImpresion,
                                               const QString& vista)
    : TFrmConsultaInventario(titulo),
      tituloImpresion_(tituloImpresion),
      vista_(vista) {
    SetComprobacionFechas(false);
}

bool TFrmConsultaDocumentos::Colocar(QWidget* contenido, TGrillaConsulta* grilla) {
    TFrmConsultaInventario::Colocar(contenido, {grilla});
    try {
        fechaInicial_ = PeriodoInicial(Datos().Base());
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return false;
    }
    // A typed date is checked when the field is left, one chosen from the
    // calendar (or set) at once.
    for (QDateEdit* f : {CxFechaInicio(), CxFechaFinal()}) {
        connect(f, &QDateEdit::dateChanged, this, [this, f] {
            if (!f->hasFocus())
                ComprobarFecha(f);
        });
        connect(f, &QDateEdit::editingFinished, this, [this, f] { ComprobarFecha(f); });
    }
    return true;
}

void TFrmConsultaDocumentos::ComprobarFecha(QDateEdit* fecha) {
    if (!fechaInicial_.isValid() || !fecha->date().isValid() || fecha->date() >= fechaInicial_)
        return;
    // Kept for the message, since setDate overwrites it. The setDate call can re-enter this method
    // through dateChanged, where the equal date passes the test above. Correcting the field before
    // the message also means that losing focus to the dialog raises no second warning.
    const QDate elegida = fecha->date();
    fecha->setDate(fechaInicial_);
    MensajeDlg(MensajeFechaSinInformacion(elegida), {}, mtWarning, mbOK);
}
