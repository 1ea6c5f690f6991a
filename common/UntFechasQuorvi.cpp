/*
 * Shows and edits dates in a month grid, a calendar with a heading, a drop-down version of it and
 * a one-line date field. Dates travel as qint32 day numbers, split and joined by the period
 * functions, in a year of 14 periods; with 12 shown, dates in periods 13 and 14 are moved to 12.
 * The grid holds the date, range and marks of its calendar, and its hooks carry month changes up
 * to the heading and on to the owner. The field keeps its own date and range, copies them into the
 * popup before opening it, and takes the chosen date back through OnElegir. Period count, range
 * and date must be set in that order, since each is trimmed by the one before.
 */
#include "common/UntFechasQuorvi.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace datos {

namespace {

// Indexed by weekday with Sunday as 0, the same count that inicioSemana_ uses.
const char* const kDiasCortos[] = {"Dom", "Lun", "Mar", "Mié", "Jue", "Vie", "Sáb"};
const char* const kDiasLargos[] = {"Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado"};
// One character per day, day d at index d - 1: 'X' is marked, a space is not. It is 31 long for
// each month, so a day number found in the grid can index it directly.
const QString kSinMarcas(31, u' ');

qint32 Dia(int ano, int periodo, int dia) {
    return CodificarFechaPeriodo(quint16(ano), quint16(periodo), quint16(dia));
}

qint32 HoyPeriodo() { return FechaAPeriodo(plataforma::Hoy()); }

// A date in a period beyond those shown goes to the last one shown, same day.
qint32 RecortarA(qint32 fecha, int periodos) {
    // Example with 12 periods shown: day 31 of period 14 becomes day 31 of period 12 of the same
    // year, while a date in period 5 comes back unchanged.
    const PartesFecha p = PartesFechaPeriodo(fecha);
    if (p.periodo <= periodos)
        return fecha;
    // The day is cut to the length of the last shown period, so the result is a date that exists
    // there.
    return Dia(p.ano, periodos, std::min<int>(p.dia, DiasPeriodo(p.ano, quint16(periodos))));
}

// A range for the periods shown; false (and nothing changed) when the
// maximum comes before the minimum.
bool AjustarRango(int periodos, qint32 minimo, qint32 maximo, qint32& rangoMinimo, qint32& rangoMaximo) {
    // Both ends arrive by value, so a caller may pass its own fields as input and as output.
    // Trimming can reverse a range: with 12 periods, day 5 of 13 to day 3 of 14 becomes day 5 to
    // day 3 of period 12 and is refused.
    minimo = RecortarA(minimo, periodos);
    maximo = RecortarA(maximo, periodos);
    if (maximo < minimo)
        return false;
    rangoMinimo = minimo;
    rangoMaximo = maximo;
    return true;
}

// Part 1 is the year, 2 the period and 3 the day; another number gives -1.
int Parte(qint32 fecha, int parte) {
    const PartesFecha p = PartesFechaPeriodo(fecha);
    switch (parte) {
    case 1: return p.ano;
    case 2: return p.periodo;
    case 3: return p.dia;
    default: return -1;
    }
}

}  // namespace

qint32 FechaMinimaQuorvi() { return Dia(1900, 1, 1); }
// The upper limit lies in period 14, so a control that shows 12 periods trims it to period 12 of
// 2999.
qint32 FechaMaximaQuorvi() { return Dia(2999, 14, 31); }

// ---- TMesGrid -----------------------------------------------------------------------

TMesGrid::TMesGrid(QWidget* padre)
    : QWidget(padre),
      minimo_(FechaMinimaQuorvi()),
      maximo_(FechaMaximaQuorvi()),
      marcas_(kSinMarcas) {
    setFocusPolicy(Qt::StrongFocus);
    fuenteSeleccion_ = font();
    fuenteTitulo_ = font();
    // Set directly, not through IrAFecha, because there is no earlier month to announce or clear;
    // Distribuir then places it in the grid.
    fecha_ = HoyPeriodo();
    Distribuir();
}

qint32 TMesGrid::Recortar(qint32 fecha) const { return RecortarA(fecha, periodos_); }

// Works out desplazamiento_, the day number that the first cell under the titles would hold, from
// the weekday of day 1. It must run again whenever the month or the first weekday changes, because
// DiaDeCelda and CeldaDeDia both rest on it.
void TMesGrid::Distribuir() {
    const PartesFecha p = PartesFechaPeriodo(fecha_);
    const int semana = DiaSemanaPeriodo(Dia(p.ano, p.periodo, 1));
    // The weekday is counted here from Sunday as 1. With weeks starting on Sunday, a month that
    // begins on weekday 1 gives 1, so day 1 is in the first cell; one that begins on weekday 4
    // gives -2, so day 1 is in column 3.
    desplazamiento_ = 2 - ((semana - inicioSemana_ + 7) % 7);
    // A month that begins in the last column gives 2, which would leave day 1 out of the grid.
    // With -5, column 6 of the first row holds 6 - 5 = 1.
    if (desplazamiento_ == 2)
        desplazamiento_ = -5;
    update();
}

void TMesGrid::SetColorSeleccion(const QColor& c) {
    colorSeleccion_ = c;
    update();
}
void TMesGrid::SetFuenteSeleccion(const QFont& f) {
    fuenteSeleccion_ = f;
    update();
}
void TMesGrid::SetFuenteTitulo(const QFont& f) {
    fuenteTitulo_ = f;
    update();
}
void TMesGrid::SetNombreDiaAbreviado(bool v) {
    abreviado_ = v;
    update();
}
void TMesGrid::SetAlineamientoHorz(Qt::Alignment a) {
    alineacionHorz_ = a;
    update();
}
void TMesGrid::SetAlineamientoVert(Qt::Alignment a) {
    alineacionVert_ = a;
    update();
}
void TMesGrid::SetGridLineWidth(int v) {
    grosorLinea_ = std::max(0, v);
    update();
}

void TMesGrid::SetInicioDeSemana(TDayOfWeek dia) {
    // Brings any number into 0 to 6, negative ones included: -1 becomes 6 and 7 becomes 0.
    inicioSemana_ = ((dia % 7) + 7) % 7;
    Distribuir();
}

void TMesGrid::SetUsarFechaActual(bool v) {
    usarFechaActual_ = v;
    // Jumps to today once, at the moment of the call, and only when today lies in the range.
    if (v)
        IrAFecha(HoyPeriodo());
}

// Going down to 12 periods trims the range first and then the date. Going up to 14 changes
// neither, so a range already trimmed stays trimmed until EstablecerRango is called.
void TMesGrid::SetMesesQuorvi(bool v) {
    periodos_ = v ? 14 : 12;
    if (!v) {
        AjustarRango(periodos_, minimo_, maximo_, minimo_, maximo_);
        const qint32 f = Recortar(fecha_);
        if (f != fecha_) {
            if (OnAntesDeCambiarMes)
                OnAntesDeCambiarMes(*this);
            // Assigned directly so that the range test of IrAFecha cannot leave the date in a
            // period no longer shown. The marks belong to the month being left and are cleared
            // without OnCambioEnMarcas.
            fecha_ = f;
            marcas_ = kSinMarcas;
            Distribuir();
            if (OnDespuesDeCambiarMes)
                OnDespuesDeCambiarMes(*this);
        }
    }
    update();
}

// The way to move the date for keys, mouse, arrows and owner. A date outside the range is ignored
// without notice. Within the month only the highlight moves and the marks stay; a new month lays
// the grid out again, clears the marks and calls both month hooks.
void TMesGrid::IrAFecha(qint32 fecha) {
    fecha = Recortar(fecha);
    if (fecha == fecha_ || fecha < minimo_ || fecha > maximo_)
        return;
    const PartesFecha a = PartesFechaPeriodo(fecha_), b = PartesFechaPeriodo(fecha);
    if (a.ano == b.ano && a.periodo == b.periodo) {
        fecha_ = fecha;
        update();
        return;
    }
    // Called while the old date and its marks are still in place, so this is the last moment at
    // which a handler can read the marks of the month being left.
    if (OnAntesDeCambiarMes)
        OnAntesDeCambiarMes(*this);
    fecha_ = fecha;
    Distribuir();
    marcas_ = kSinMarcas;
    if (OnDespuesDeCambiarMes)
        OnDespuesDeCambiarMes(*this);
}

bool TMesGrid::EstablecerRango(qint32 minimo, qint32 maximo) {
    // The new range has to be stored before the date is moved, because IrAFecha tests against
    // minimo_ and maximo_. On a refusal nothing has changed.
    if (!AjustarRango(periodos_, minimo, maximo, minimo_, maximo_))
        return false;
    if (fecha_ < minimo_)
        IrAFecha(minimo_);
    else if (fecha_ > maximo_)
        IrAFecha(maximo_);
    return true;
}

int TMesGrid::ParteFechaMes(int parte) const { return Parte(fecha_, parte); }

void TMesGrid::SetMarcas(const QString& marcas) {
    const PartesFecha p = PartesFechaPeriodo(fecha_);
    const int dias = DiasPeriodo(p.ano, p.periodo);
    // Marks past the end of the month are dropped and the rest is filled with spaces to 31: in a
    // month of 30 days a 31st 'X' is lost.
    const QString nuevas = marcas.left(dias).leftJustified(31, u' ', true);
    // Equal marks end here, so OnCambioEnMarcas reports real changes only and a handler that sets
    // the same marks again does not loop.
    if (nuevas == marcas_)
        return;
    marcas_ = nuevas;
    update();
    if (OnCambioEnMarcas)
        OnCambioEnMarcas(*this);
}

// Applies a mark to the rectangle between two cells, as far as tipoSeleccion_ allows, building the
// new marks in a copy. SetMarcas then stores them and tells the owner once, however many days
// changed.
void TMesGrid::MarcarCeldas(int c1, int f1, int c2, int f2, Marca marca) {
    auto marcaDe = [&](QChar actual) {
        switch (marca) {
        case Marca::Marcar: return QChar(u'X');
        case Marca::Desmarcar: return QChar(u' ');
        default: return actual == u'X' ? QChar(u' ') : QChar(u'X');
        }
    };
    QString nuevas = marcas_;
    switch (tipoSeleccion_) {
    // With no selection allowed, any marking request clears whatever marks there were.
    case qtsNinguno: nuevas = kSinMarcas; break;
    case qtsSoloUno: {
        // Single selection takes one cell only, so MarcarPeriodo or a whole column changes nothing
        // in this mode.
        if (c1 != c2 || f1 != f2)
            return;
        const int d = DiaDeCelda(c1, f1);
        if (d == 0)
            return;
        const QChar m = marcaDe(marcas_[d - 1]);
        // Marking a day wipes the previous mark, and unmarking the marked day leaves none. A day
        // that already has the wanted state keeps the marks as they are.
        if (marcas_[d - 1] != m) {
            nuevas = kSinMarcas;
            nuevas[d - 1] = m;
        }
        break;
    }
    case qtsMultiple:
        // The corners may come in either order. Cells without a day return 0 from DiaDeCelda and
        // are skipped, so the whole grid can be passed for a month of any length.
        for (int f = std::min(f1, f2); f <= std::max(f1, f2); ++f)
            for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
                if (const int d = DiaDeCelda(c, f))
                    nuevas[d - 1] = marcaDe(marcas_[d - 1]);
        break;
    }
    SetMarcas(nuevas);
}

void TMesGrid::MarcarPeriodo(Marca marca) { MarcarCeldas(0, 1, 6, 6, marca); }

// Moves one month back or forward, keeping the day where the new month has it: from day 31 of
// period 1 to the last day of period 2. Other steps are ignored.
void TMesGrid::CambiarMes(int paso) {
    if (paso != 1 && paso != -1)
        return;
    const PartesFecha p = PartesFechaPeriodo(fecha_);
    qint32 vecino;
    if (paso < 0) {
        // The day before the first of the month, which is the nearest day of the previous month
        // and so the one to test against the range.
        vecino = Dia(p.ano, p.periodo, 1) - 1;
        // With 12 periods shown, the day before a year's first falls in period 14. Going back 62
        // more days, 31 for each hidden period, lands in period 12; the forward step makes the
        // same jump from period 12 to the next year.
        if (periodos_ == 12 && p.periodo == 1)
            vecino -= 62;
    } else {
        vecino = Dia(p.ano, p.periodo, DiasPeriodo(p.ano, p.periodo)) + 1;
        if (periodos_ == 12 && p.periodo == 12)
            vecino += 62;
    }
    if (vecino < minimo_ || vecino > maximo_)
        return;
    const PartesFecha v = PartesFechaPeriodo(vecino);
    // IrAFecha tests this full date against the range again, as the test above looked only at the
    // nearest day of the month.
    IrAFecha(Dia(v.ano, v.periodo, std::min<int>(p.dia, DiasPeriodo(v.ano, v.periodo))));
}

// Day number at a cell, or 0 for the title row, a cell outside the grid and a blank one. With
// desplazamiento_ at -2, column 3 of row 1 gives 1 and column 2 gives 0.
int TMesGrid::DiaDeCelda(int columna, int fila) const {
    if (columna < 0 || columna > 6 || fila < 1 || fila > 6)
        return 0;
    const PartesFecha p = PartesFechaPeriodo(fecha_);
    const int d = (fila - 1) * 7 + columna + desplazamiento_;
    return d >= 1 && d <= DiasPeriodo(p.ano, p.periodo) ? d : 0;
}

QPoint TMesGrid::CeldaDeDia(int dia) const {
    // Inverse of DiaDeCelda. With desplazamiento_ at -5, day 31 gives 36, that is column 1 of row
    // 6, the lowest row a month can reach.
    const int k = dia - desplazamiento_;
    return QPoint(k % 7, k / 7 + 1);
}

QRect TMesGrid::RectanguloCelda(int columna, int fila) const {
    // Whole pixels per cell; the part taken off for grosorLinea_ lets the background show through
    // as the grid line. Row 0 holds the titles.
    const int ancho = width() / 7, alto = height() / 7;
    return QRect(columna * ancho, fila * alto, ancho - grosorLinea_, alto - grosorLinea_);
}

QString TMesGrid::TituloColumna(int columna) const {
    const int dia = (columna + inicioSemana_) % 7;
    return QString::fromUtf8(abreviado_ ? kDiasCortos[dia] : kDiasLargos[dia]);
}

QPoint TMesGrid::CeldaEn(const QPoint& p) const {
    // At least 1, so that a widget under 7 pixels wide or high does not divide by zero. A point in
    // the leftover strip can give column or row 7, which DiaDeCelda answers with 0.
    const int ancho = std::max(1, width() / 7), alto = std::max(1, height() / 7);
    return QPoint(p.x() / ancho, p.y() / alto);
}

void TMesGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // This fill is what appears as grid lines, since the cells are painted over it with gaps
    // between them.
    p.fillRect(rect(), palette().color(QPalette::Mid));
    const int diaActual = ParteFechaMes(3);
    for (int fila = 0; fila < 7; ++fila)
        for (int col = 0; col < 7; ++col) {
            const QRect r = RectanguloCelda(col, fila);
            const bool domingo = (col + inicioSemana_) % 7 == 0;
            if (fila == 0) {
                p.fillRect(r, palette().color(QPalette::Button));
                p.setFont(fuenteTitulo_);
                p.setPen(domingo ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
                p.drawText(r, Qt::AlignCenter, TituloColumna(col));
                continue;
            }
            const int dia = DiaDeCelda(col, fila);
            const bool marcado = dia > 0 && marcas_[dia - 1] == u'X';
            const bool seleccionado = dia > 0 && dia == diaActual;
            p.fillRect(r, marcado ? colorSeleccion_ : QColor(Qt::white));
            if (dia > 0) {
                p.setFont(marcado ? fuenteSeleccion_ : font());
                QColor color = domingo ? QColor(Qt::red) : palette().color(QPalette::Text);
                if (seleccionado) {
                    // Inset by one pixel, so the colour of a marked day still shows as a border
                    // around the highlight of the current day.
                    p.fillRect(r.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight));
                    color = palette().color(QPalette::HighlightedText);
                }
                p.setPen(color);
                p.drawText(r.adjusted(2, 0, -2, 0), int(alineacionHorz_ | alineacionVert_), QString::number(dia));
                if (seleccionado && hasFocus()) {
                    p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                }
            }
            // Called after the cell is painted, for blank cells too, but not for the title row.
            if (OnDibujarDia)
                OnDibujarDia(*this, col, fila, r, seleccionado);
        }
}

void TMesGrid::keyPressEvent(QKeyEvent* e) {
    int tecla = e->key();
    if (OnKeyDown) {
        OnKeyDown(*this, tecla, e->modifiers());
        // A tecla of 0 after the hook ends the handling of the key here.
        if (tecla == 0)
            return;
    }
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const QPoint actual = CeldaDeDia(ParteFechaMes(3));
    // Moves by days within the month only: from day 28 of a month of 31, the down key asks for 35
    // and nothing happens. Changing month takes Ctrl with left or right.
    auto mover = [&](int salto) {
        const PartesFecha p = PartesFechaPeriodo(fecha_);
        const int d = p.dia + salto;
        if (d >= 1 && d <= DiasPeriodo(p.ano, p.periodo))
            IrAFecha(Dia(p.ano, p.periodo, d));
    };
    // The Ctrl combinations have to come before the plain arrows below, which do not look at Ctrl
    // and would take them.
    if (ctrl && tecla == Qt::Key_Left)
        CambiarMes(-1);
    else if (ctrl && tecla == Qt::Key_Right)
        CambiarMes(1);
    else if (alt && tecla == Qt::Key_M && marcarGrupos_)
        MarcarPeriodo(Marca::Marcar);
    else if (alt && tecla == Qt::Key_D && marcarGrupos_)
        MarcarPeriodo(Marca::Desmarcar);
    else if (alt && tecla == Qt::Key_I && habilitarInvertir_)
        MarcarPeriodo(Marca::Invertir);
    else if (!shift && tecla == Qt::Key_Space)
        MarcarCeldas(actual.x(), actual.y(), actual.x(), actual.y(), Marca::Invertir);
    else if (!shift && tecla == Qt::Key_Insert)
        MarcarCeldas(actual.x(), actual.y(), actual.x(), actual.y(), Marca::Marcar);
    else if (!shift && tecla == Qt::Key_Delete)
        MarcarCeldas(actual.x(), actual.y(), actual.x(), actual.y(), Marca::Desmarcar);
    else if (tecla == Qt::Key_Left)
        mover(-1);
    else if (tecla == Qt::Key_Right)
        mover(1);
    else if (tecla == Qt::Key_Up)
        mover(-7);
    else if (tecla == Qt::Key_Down)
        mover(7);
    else {
        // Keys not used here go on to the base class, so the parent can still receive them.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TMesGrid::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    const QPoint c = CeldaEn(e->position().toPoint());
    // A press with any button picks the day. Title and blank cells leave the date alone, but
    // OnClick is called for them too.
    if (const int d = DiaDeCelda(c.x(), c.y())) {
        const PartesFecha p = PartesFechaPeriodo(fecha_);
        IrAFecha(Dia(p.ano, p.periodo, d));
    }
    if (OnClick)
        OnClick(*this);
}

void TMesGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint c = CeldaEn(e->position().toPoint());
    // The right button unmarks, the middle one inverts and the others mark. The first press of the
    // double click has already moved the date to this cell.
    const Marca marca = e->button() == Qt::RightButton    ? Marca::Desmarcar
                        : e->button() == Qt::MiddleButton ? Marca::Invertir
                                                          : Marca::Marcar;
    if (c.y() == 0) {
        // A double click on a title acts on the whole column, rows 1 to 6, when group marking is
        // on.
        if (marcarGrupos_)
            MarcarCeldas(c.x(), 1, c.x(), 6, marca);
    } else if (DiaDeCelda(c.x(), c.y())) {
        MarcarCeldas(c.x(), c.y(), c.x(), c.y(), marca);
    }
    // Called wherever the double click fell, titles and blank cells included; the popup uses it to
    // choose the current date.
    if (OnDblClick)
        OnDblClick(*this);
}

// ---- TCalendario --------------------------------------------------------------------------

TCalendario::TCalendario(QWidget* padre) : QFrame(padre) {
    resize(321, 225);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    QFont f(QStringLiteral("Lucida Sans"));
    f.setBold(true);
    setFont(f);

    grilla_ = new TMesGrid(this);
    invertir_ = new QToolButton(this);
    invertir_->setText(QStringLiteral("±"));
    invertir_->setToolTip(QStringLiteral("Invertir"));
    mes_ = new TQvLabel(this);
    de_ = new QLabel(QStringLiteral(" de "), this);
    ano_ = new TQvLabel(this);
    anterior_ = new QToolButton(this);
    anterior_->setArrowType(Qt::LeftArrow);
    anterior_->setToolTip(QStringLiteral("Mes anterior"));
    siguiente_ = new QToolButton(this);
    siguiente_->setArrowType(Qt::RightArrow);
    siguiente_->setToolTip(QStringLiteral("Siguiente mes"));
    // The buttons take no focus, so the keyboard stays with the grid after a click on them.
    for (QToolButton* b : {invertir_, anterior_, siguiente_})
        b->setFocusPolicy(Qt::NoFocus);

    connect(anterior_, &QToolButton::clicked, this, [this] { grilla_->CambiarMes(-1); });
    connect(siguiente_, &QToolButton::clicked, this, [this] { grilla_->CambiarMes(1); });
    connect(invertir_, &QToolButton::clicked, this, [this] { grilla_->MarcarPeriodo(TMesGrid::Marca::Invertir); });

    mes_->OnDblClick = [this](TQvLabel&, Qt::MouseButton b) {
        if (!grilla_->MarcarGrupos())
            return;
        if (b == Qt::LeftButton)
            grilla_->MarcarPeriodo(TMesGrid::Marca::Marcar);
        else if (b == Qt::RightButton)
            grilla_->MarcarPeriodo(TMesGrid::Marca::Desmarcar);
    };
    // Lights up the month and year labels only while marking a whole group can have an effect. It
    // is copied into each label's handlers, as this local ends with the constructor.
    auto encima = [this](TQvLabel& l, bool dentro) {
        if (!grilla_->MarcarGrupos() || grilla_->TipoSeleccion() != qtsMultiple)
            return;
        QPalette p = l.palette();
        p.setColor(QPalette::WindowText, dentro ? QColor(Qt::white) : QColor(Qt::black));
        l.setPalette(p);
    };
    for (TQvLabel* l : {mes_, ano_}) {
        l->OnMouseEnter = [encima](TQvLabel& e) { encima(e, true); };
        l->OnMouseLeave = [encima](TQvLabel& e) { encima(e, false); };
    }
    ano_->OnMouseDown = [this](TQvLabel& l, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        if (OnAnoMouseDown)
            OnAnoMouseDown(l, b, m, p);
    };
    // The grid's hooks are passed on by looking up the owner's hook at the time of the call, so an
    // owner can set or replace its hooks at any time after construction.
    grilla_->OnCambioEnMarcas = [this](TMesGrid& g) {
        if (OnCambioEnMarcas)
            OnCambioEnMarcas(g);
    };
    grilla_->OnAntesDeCambiarMes = [this](TMesGrid& g) {
        if (OnAntesDeCambiarMes)
            OnAntesDeCambiarMes(g);
    };
    grilla_->OnDespuesDeCambiarMes = [this](TMesGrid& g) {
        // The heading is brought up to date before the owner is told, so a handler sees it already
        // matching the new month.
        ActualizarEncabezado();
        if (OnDespuesDeCambiarMes)
            OnDespuesDeCambiarMes(g);
    };
    grilla_->OnDibujarDia = [this](TMesGrid& g, int c, int f, QRect r, bool s) {
        if (OnDibujarDia)
            OnDibujarDia(g, c, f, r, s);
    };
    // The grid took its date before its hooks were connected, so the heading is filled here by
    // hand. The invert button's state comes first because the layout depends on it.
    ActualizarInvertir();
    ActualizarEncabezado();
    Reubicar();
}

QString TCalendario::MesHint() const { return mes_->toolTip(); }
void TCalendario::SetMesHint(const QString& h) { mes_->setToolTip(h); }
QString TCalendario::AnoHint() const { return ano_->toolTip(); }
void TCalendario::SetAnoHint(const QString& h) { ano_->setToolTip(h); }

void TCalendario::SetMesesQuorvi(bool v) {
    grilla_->SetMesesQuorvi(v);
    // Needed even when the date did not move and no hook ran: the trimmed range can change which
    // arrows are enabled.
    ActualizarEncabezado();
}

void TCalendario::SetHabilitarInvertir(bool v) {
    grilla_->SetHabilitarInvertir(v);
    ActualizarInvertir();
}

void TCalendario::SetMarcarGrupos(bool v) {
    grilla_->SetMarcarGrupos(v);
    ActualizarInvertir();
}

void TCalendario::ActualizarInvertir() {
    // The button acts on the whole month, so it needs both inverting and group marking to be on.
    const bool si = grilla_->HabilitarInvertir() && grilla_->MarcarGrupos();
    invertir_->setVisible(si);
    invertir_->setEnabled(si);
}

bool TCalendario::EstablecerRango(qint32 minimo, qint32 maximo) {
    if (!grilla_->EstablecerRango(minimo, maximo))
        return false;
    ActualizarEncabezado();
    return true;
}

void TCalendario::ActualizarEncabezado() {
    const PartesFecha f = PartesFechaPeriodo(grilla_->Fecha());
    const PartesFecha a = PartesFechaPeriodo(grilla_->FechaMinima());
    const PartesFecha b = PartesFechaPeriodo(grilla_->FechaMaxima());
    mes_->setText(NombrePeriodo(qint16(f.periodo), 0));
    ano_->setText(QString::number(f.ano));
    // An arrow is disabled while the month shown is the one that holds that end of the range.
    anterior_->setEnabled(!(f.ano == a.ano && f.periodo == a.periodo));
    siguiente_->setEnabled(!(f.ano == b.ano && f.periodo == b.periodo));
    // The names differ in width, so the labels have to be placed again after each change of text.
    Reubicar();
}

void TCalendario::Reubicar() {
    // Rounded down to a multiple of 7, as the width is, so the grid's seven rows and columns leave
    // no strip over. At 321 by 225 the grid is 315 by 196 and the heading is 27 high.
    const int altoGrilla = (height() * 8 / 9) / 7 * 7;
    const int anchoGrilla = std::max(7, (width() - 6) / 7 * 7);
    grilla_->setGeometry((width() - anchoGrilla) / 2, height() - altoGrilla - 1, anchoGrilla, altoGrilla);
    const int encabezado = std::max(8, height() - altoGrilla - 2);
    const int boton = std::max(4, encabezado - 2);
    invertir_->setGeometry(2, 1, boton, boton);
    QFont f = font();
    f.setPixelSize(std::max(6, encabezado - 5));
    // isHidden tells whether the button was hidden on purpose; isVisible would also be false for
    // each child before the window is first shown.
    int x = (invertir_->isHidden() ? 0 : invertir_->geometry().right()) + 10;
    for (QLabel* l : {static_cast<QLabel*>(mes_), de_, static_cast<QLabel*>(ano_)}) {
        l->setFont(f);
        l->adjustSize();
        l->move(x, (encabezado - l->height()) / 2 + 1);
        x += l->width();
    }
    siguiente_->setGeometry(width() - boton - 2, 1, boton, boton);
    anterior_->setGeometry(width() - 2 * boton - 4, 1, boton, boton);
}

void TCalendario::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    Reubicar();
}

// ---- TCalendarioPopup -------------------------------------------------------------------------

TCalendarioPopup::TCalendarioPopup(QWidget* padre) : QFrame(padre, Qt::Popup) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    resize(220, 160);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(1, 1, 1, 1);
    calendario_ = new TCalendario(this);
    capa->addWidget(calendario_);
    // The popup picks a single date, so everything to do with marks is switched off and a double
    // click is free to mean a choice.
    calendario_->SetHabilitarInvertir(false);
    calendario_->SetMarcarGrupos(false);
    calendario_->SetTipoSeleccion(qtsNinguno);
    // The grid has the focus while the popup is open, so Enter and Escape must be caught there
    // before the grid handles them.
    calendario_->Grilla()->installEventFilter(this);
    calendario_->Grilla()->OnDblClick = [this](TMesGrid&) { Elegir(); };
}

void TCalendarioPopup::Elegir() {
    // The date is read before hiding, and hiding runs OnCerrar, so the owner hears of the closing
    // first and of the choice after it.
    const qint32 fecha = calendario_->Fecha();
    hide();
    if (OnElegir)
        OnElegir(fecha);
}

bool TCalendarioPopup::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == calendario_->Grilla() && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Elegir();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(objeto, evento);
}

// Each way of closing ends here, a click outside included, which makes it the one place to tell
// the owner.
void TCalendarioPopup::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    if (OnCerrar)
        OnCerrar();
}

// ---- TSpedBotonPaint --------------------------------------------------------------------------------

TSpedBotonPaint::TSpedBotonPaint(QWidget* padre) : QAbstractButton(padre) {
    setFocusPolicy(Qt::NoFocus);
    setCheckable(false);
}

// Draws a bevel with a down arrow, shifted by one pixel while the button is down. The field holds
// it down with setDown for as long as the calendar is open.
void TSpedBotonPaint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton boton;
    boton.initFrom(this);
    boton.rect = rect();
    if (isDown())
        boton.state |= QStyle::State_Sunken;
    else
        boton.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &boton, &p, this);
    QStyleOption flecha;
    flecha.initFrom(this);
    flecha.rect = rect().adjusted(3, 4, -3, -4);
    if (isDown())
        flecha.rect.translate(1, 1);
    if (!isEnabled())
        flecha.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &flecha, &p, this);
}

// ---- TQvFecha -------------------------------------------------------------------------------------------

TQvFecha::TQvFecha(QWidget* padre)
    : QFrame(padre),
      fecha_(HoyPeriodo()),
      minimo_(FechaMinimaQuorvi()),
      maximo_(FechaMaximaQuorvi()) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QFont f(QStringLiteral("Monospace"), 10);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(true);
    // The font has to be set before the resize, because sizeHint measures the text with it.
    setFont(f);
    resize(sizeHint());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    interior_ = new QFrame(this);
    interior_->setAutoFillBackground(true);
    QPalette blanco = interior_->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    interior_->setPalette(blanco);
    edicion_ = new QLineEdit(interior_);
    edicion_->setFrame(false);
    // Read-only, without menu or drops: the text is only a picture of fecha_, and input comes
    // through eventFilter, which turns keys and clicks into changes of date or part.
    edicion_->setReadOnly(true);
    edicion_->setContextMenuPolicy(Qt::NoContextMenu);
    edicion_->setAcceptDrops(false);
    edicion_->installEventFilter(this);
    setFocusProxy(edicion_);
    setFocusPolicy(Qt::StrongFocus);

    arriba_ = new QToolButton(this);
    arriba_->setArrowType(Qt::UpArrow);
    abajo_ = new QToolButton(this);
    abajo_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {arriba_, abajo_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    connect(arriba_, &QToolButton::clicked, this, [this] { SpinArribaClick(); });
    connect(abajo_, &QToolButton::clicked, this, [this] { SpinAbajoClick(); });

    boton_ = new TSpedBotonPaint(this);
    popup_ = new TCalendarioPopup(this);
    popup_->hide();
    popup_->OnElegir = [this](qint32 fecha) {
        SetFecha(fecha);
        edicion_->setFocus(Qt::PopupFocusReason);
    };
    popup_->OnCerrar = [this] {
        boton_->setDown(false);
        // The time is kept because a click on the button while the calendar is open first closes
        // it as a click outside; the button's handler compares against it.
        cierrePopup_ = QDateTime::currentMSecsSinceEpoch();
    };
    // The press that closed the open calendar must not open it again.
    connect(boton_, &QAbstractButton::pressed, this, [this] {
        if (QDateTime::currentMSecsSinceEpoch() - cierrePopup_ < 250)
            return;
        AlternarCalendario();
    });
    Reconstruir();
    Reubicar();
}

TQvFecha::~TQvFecha() = default;

// 108 by 19, or wide enough for "00/MMM/0000" in the control's font.
QSize TQvFecha::sizeHint() const {
    const QFontMetrics m(font());
    // The 15 and 16 are the widths of the spin buttons and the calendar button, and must agree
    // with Reubicar.
    const int texto = m.horizontalAdvance(QStringLiteral("00/MMM/0000")) + 2 * frameWidth() + 8;
    return {std::max(108, texto + 15 + 16), std::max(19, m.height() + 2 * frameWidth() + 2)};
}

qint32 TQvFecha::Recortar(qint32 fecha) const { return RecortarA(fecha, periodos_); }

// Element 0 means no date, though fecha_ keeps its value underneath. In both styles the year
// starts at position 7, as in "05/MMM/2024" and "MMM de 2024", and SeleccionarElemento relies on
// these positions.
QString TQvFecha::Texto() const {
    if (elemento_ == 0)
        return QStringLiteral(" sin fecha ");
    const PartesFecha p = PartesFechaPeriodo(fecha_);
    const QString mes = NombrePeriodo(qint16(p.periodo), 3);
    if (estilo_ == fqvMesAno)
        return mes + QStringLiteral(" de ") + QString::number(p.ano);
    return QStringLiteral("%1/%2/%3").arg(p.dia, 2, 10, QLatin1Char('0')).arg(mes).arg(p.ano);
}

void TQvFecha::Reconstruir() {
    const QString t = Texto();
    // OnChange follows the text, not the number: switching to or from no date counts as a change,
    // while a new day in month and year style does not.
    const bool cambio = edicion_->text() != t;
    edicion_->setText(t);
    // Setting the text drops the selection, which is how the field shows its active part, so it is
    // restored each time.
    SeleccionarElemento();
    if (cambio && OnChange)
        OnChange(*this);
}

void TQvFecha::SeleccionarElemento() {
    switch (elemento_) {
    case 0: edicion_->setSelection(0, 11); break;
    case 1: edicion_->setSelection(0, 2); break;
    case 2: estilo_ == fqvMesAno ? edicion_->setSelection(0, 3) : edicion_->setSelection(3, 3); break;
    default: edicion_->setSelection(7, 4); break;
    }
}

// Dates under 2 are raised to 2 and hidden periods trimmed; a result outside the range is ignored,
// not moved to the nearest end.
void TQvFecha::SetFecha(qint32 fecha) {
    if (fecha < 2)
        fecha = 2;
    fecha = Recortar(fecha);
    if (fecha == fecha_ || fecha < minimo_ || fecha > maximo_)
        return;
    fecha_ = fecha;
    Reconstruir();
}

bool TQvFecha::EstablecerRango(qint32 minimo, qint32 maximo) {
    if (!AjustarRango(periodos_, minimo, maximo, minimo_, maximo_))
        return false;
    // Unlike SetFecha, a new range pulls the date to its nearer end.
    if (fecha_ < minimo_) {
        fecha_ = minimo_;
        Reconstruir();
    } else if (fecha_ > maximo_) {
        fecha_ = maximo_;
        Reconstruir();
    }
    popup_->Calendario()->EstablecerRango(minimo_, maximo_);
    return true;
}

int TQvFecha::GetParteFecha(int parte) const { return Parte(fecha_, parte); }

void TQvFecha::SetEstilo(TQvFechaEstilo estilo) {
    estilo_ = estilo;
    boton_->setVisible(estilo_ == fqvDiaMesAno);
    // Month and year style has no day to select, so the active part moves to the month. The
    // calendar button goes too, and F4 is ignored by TeclaAbajo in this style.
    if (estilo_ == fqvMesAno && elemento_ == 1)
        elemento_ = 2;
    Reconstruir();
    Reubicar();
}

void TQvFecha::SetMesesQuorvi(bool v) {
    periodos_ = v ? 14 : 12;
    if (!v) {
        AjustarRango(periodos_, minimo_, maximo_, minimo_, maximo_);
        const qint32 f = Recortar(fecha_);
        if (f != fecha_) {
            fecha_ = f;
            Reconstruir();
        }
    }
    popup_->Calendario()->SetMesesQuorvi(v);
}

// Parts are 0 no date, 1 day, 2 month and 3 year. The hook runs before the checks, so it is also
// called for a part that is already active or out of bounds; in those cases the text is only
// selected again.
void TQvFecha::SetElementoActivo(qint16 elemento) {
    if (OnCambiarElementoActivo)
        OnCambiarElementoActivo(*this, elemento);
    if (elemento < 0 || elemento > 3 || elemento == elemento_) {
        SeleccionarElemento();
        return;
    }
    if (elemento == 1 && estilo_ == fqvMesAno)
        elemento = 2;
    elemento_ = elemento;
    Reconstruir();
}

QColor TQvFecha::Color() const { return edicion_->palette().color(QPalette::Base); }

void TQvFecha::SetColor(const QColor& c) {
    QPalette p = edicion_->palette();
    p.setColor(QPalette::Base, c);
    edicion_->setPalette(p);
    // The inner frame is coloured as well, because it shows in the one-pixel strip to the left of
    // the edit.
    QPalette q = interior_->palette();
    q.setColor(QPalette::Window, c);
    interior_->setPalette(q);
}

void TQvFecha::SumarElemento(int paso) {
    if (elemento_ == 0)
        return;
    // The step is tried on a copy, with the period count passed for days and periods. A result
    // outside the range is dropped and the active part selected again.
    qint32 n = fecha_;
    switch (elemento_) {
    case 1: SumarDiaPeriodo(n, paso, periodos_); break;
    case 2: SumarPeriodo(n, paso, periodos_); break;
    default: SumarAnoPeriodo(n, paso); break;
    }
    if (n >= minimo_ && n <= maximo_)
        SetFecha(n);
    else
        SeleccionarElemento();
}

void TQvFecha::SpinArribaClick() { SumarElemento(1); }
void TQvFecha::SpinAbajoClick() { SumarElemento(-1); }

// Turns a caret position into a part: in full style 0 to 2 is the day, 3 to 6 the month and the
// rest the year; without a day, 0 to 6 is the month. Clicking never leaves the no date state.
void TQvFecha::ElementoDePosicion(int posicion) {
    if (elemento_ == 0)
        return;
    qint16 e;
    if (estilo_ == fqvMesAno)
        e = posicion <= 6 ? 2 : 3;
    else
        e = posicion <= 2 ? 1 : (posicion <= 6 ? 2 : 3);
    if (e == elemento_)
        SeleccionarElemento();
    else
        SetElementoActivo(e);
}

bool TQvFecha::CalendarioAbierto() const { return popup_->isVisible(); }

void TQvFecha::AlternarCalendario() {
    if (popup_->isVisible()) {
        popup_->hide();
        edicion_->setFocus(Qt::OtherFocusReason);
        return;
    }
    TCalendario* c = popup_->Calendario();
    // The popup's calendar keeps the date and range from its last use, so all three are copied in
    // again, periods first because range and date are trimmed to them.
    c->SetMesesQuorvi(MesesQuorvi());
    c->EstablecerRango(minimo_, maximo_);
    c->IrAFecha(fecha_);
    QPoint lugar = mapToGlobal(QPoint(0, height()));
    const QScreen* pantalla = screen();
    // When the calendar would pass the bottom of the screen it opens above the field instead.
    if (pantalla && lugar.y() + popup_->height() > pantalla->geometry().bottom())
        lugar = mapToGlobal(QPoint(0, 0)) - QPoint(0, popup_->height());
    popup_->move(lugar);
    popup_->show();
    boton_->setDown(true);
    // The popup reason matters: FocusOut in eventFilter sees it and neither closes the calendar
    // nor calls OnExit.
    c->Grilla()->setFocus(Qt::PopupFocusReason);
    if (!c->Grilla()->isVisible() || c->Grilla()->focusPolicy() == Qt::NoFocus)
        popup_->hide();
}

void TQvFecha::TeclaAbajo(QKeyEvent* e) {
    int tecla = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Handled before the hook, so OnKeyDown is not told of the F4 that opens or closes the
    // calendar.
    if (tecla == Qt::Key_F4 && !(mods & Qt::ShiftModifier) && estilo_ == fqvDiaMesAno) {
        AlternarCalendario();
        return;
    }
    if (OnKeyDown) {
        OnKeyDown(*this, tecla, mods);
        if (tecla == 0)
            return;
    }
    if (elemento_ != 0) {
        switch (tecla) {
        case Qt::Key_End: SetFecha(maximo_); return;
        case Qt::Key_Home: SetFecha(minimo_); return;
        // Never goes below 1, so the left key cannot reach the no date state; in month and year
        // style SetElementoActivo turns 1 back into 2.
        case Qt::Key_Left: SetElementoActivo(qint16(std::max(1, elemento_ - 1))); return;
        case Qt::Key_Right:
            if (elemento_ < 3)
                SetElementoActivo(qint16(elemento_ + 1));
            else
                SeleccionarElemento();
            return;
        case Qt::Key_Up: SumarElemento(1); return;
        case Qt::Key_Down: SumarElemento(-1); return;
        case Qt::Key_Delete:
            // Clearing the date is allowed only with switch_ on. Insert brings the field back from
            // no date, to the day or, in month and year style, to the month.
            if (switch_)
                SetElementoActivo(0);
            return;
        default: break;
        }
        if (elemento_ == 2 && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
            // One letter for each period. Several month names share an initial, so some use
            // another letter: Y is 5, L is 7 and G is 8.
            static const std::pair<int, int> letras[] = {
                {Qt::Key_E, 1},  {Qt::Key_F, 2},  {Qt::Key_M, 3},  {Qt::Key_A, 4},  {Qt::Key_Y, 5},
                {Qt::Key_J, 6},  {Qt::Key_L, 7},  {Qt::Key_G, 8},  {Qt::Key_S, 9},  {Qt::Key_O, 10},
                {Qt::Key_N, 11}, {Qt::Key_D, 12}, {Qt::Key_U, 13}, {Qt::Key_C, 14},
            };
            for (const auto& [letra, periodo] : letras)
                if (tecla == letra) {
                    const PartesFecha p = PartesFechaPeriodo(fecha_);
                    // With 12 periods shown, U and C, which stand for 13 and 14, give period 12.
                    // The day is then cut to the length of the period.
                    const int limite = periodo > periodos_ ? periodos_ : periodo;
                    SetFecha(Dia(p.ano, limite, std::min<int>(p.dia, DiasPeriodo(p.ano, quint16(limite)))));
                    return;
                }
        }
    } else if (tecla == Qt::Key_Insert) {
        SetElementoActivo(1);
    }
}

// Builds the day from typed digits with the current day as the only memory: on day 2, a 5 gives
// 25; another 7 would make 257, past the end of the month, so the day becomes 7.
void TQvFecha::Caracter(QChar c) {
    if (elemento_ != 1 || !c.isDigit())
        return;
    const PartesFecha p = PartesFechaPeriodo(fecha_);
    const int digito = c.digitValue();
    int dia = p.dia * 10 + digito;
    if (dia > DiasPeriodo(p.ano, p.periodo))
        dia = digito;
    // A lone 0 is no day: the date stays as it was.
    if (dia == 0)
        return;
    SetFecha(Dia(p.ano, p.periodo, dia));
}

bool TQvFecha::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != edicion_)
        return QFrame::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(evento);
        TeclaAbajo(e);
        if (!e->text().isEmpty())
            Caracter(e->text()[0]);
        // Alt and Ctrl combinations go on to the edit; other presses stop here, so the edit cannot
        // move its caret or selection on its own.
        if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return false;
        e->accept();
        return true;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(evento);
        int tecla = e->key();
        if (OnKeyUp)
            OnKeyUp(*this, tecla, e->modifiers());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const bool r = QFrame::eventFilter(objeto, evento);
        // The press has already placed the caret or begun a selection, so on release its position
        // tells which part was clicked.
        ElementoDePosicion(edicion_->hasSelectedText() ? edicion_->selectionStart() : edicion_->cursorPosition());
        return r;
    }
    case QEvent::FocusIn: {
        if (OnEnter)
            OnEnter(*this);
        const auto razon = static_cast<QFocusEvent*>(evento)->reason();
        // Arriving by keyboard starts at the first part. Coming back from the popup, from another
        // window or by mouse keeps the part that was active.
        if (razon != Qt::PopupFocusReason && razon != Qt::ActiveWindowFocusReason && razon != Qt::MouseFocusReason)
            ElementoDePosicion(0);
        return false;
    }
    case QEvent::FocusOut: {
        const auto razon = static_cast<QFocusEvent*>(evento)->reason();
        // The focus has gone to the popup, which belongs to this field, so the user has not left
        // it yet.
        if (razon == Qt::PopupFocusReason)
            return false;
        if (popup_->isVisible())
            popup_->hide();
        if (OnExit)
            OnExit(*this);
        return false;
    }
    default: return false;
    }
}

// Shares out the width from right to left: spin buttons, calendar button if the style has one, and
// the rest for the text. At 108 wide with a frame of 1, the spin buttons start at 92, the calendar
// button at 76 and the text gets 75.
void TQvFecha::Reubicar() {
    const QRect r = contentsRect();
    int derecha = r.right() + 1;
    arriba_->setGeometry(derecha - 15, r.top(), 15, r.height() / 2);
    // The lower button takes the odd pixel: a height of 17 is split into 8 and 9.
    abajo_->setGeometry(derecha - 15, r.top() + r.height() / 2, 15, r.height() - r.height() / 2);
    derecha -= 15;
    if (boton_->isVisibleTo(this) || estilo_ == fqvDiaMesAno) {
        boton_->setGeometry(derecha - 16, r.top(), 16, r.height());
        derecha -= 16;
    }
    interior_->setGeometry(r.left(), r.top(), derecha - r.left(), r.height());
    edicion_->setGeometry(1, 0, interior_->width() - 1, interior_->height());
}

void TQvFecha::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    Reubicar();
}

}  // namespace datos
