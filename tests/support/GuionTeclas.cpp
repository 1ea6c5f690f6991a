// A cashier by script, for tests that run a whole program: loaded into the
// program with LD_PRELOAD (the library quorvi_guion), it plays the steps of
// the file named by QUORVI_GUION once the program's application object
// exists, as keys to the widget that has the focus, and notes every step it
// has done in the file named by QUORVI_GUION_REGISTRO. The program itself is
// the one a user starts; nothing of it knows the script.
//
// One step a line ('#' starts a comment):
//   espera-foco NOMBRE    until the focus widget, or one of its ancestors, has
//                         that object name or class name
//   espera-archivo RUTA   until the file exists and is not empty
//   teclea TEXTO          types the text into the focus widget
//   tecla TECLAS          one key as QKeySequence names it ("Return", "F4",
//                         "Ctrl+A")
//   clic NOMBRE           clicks the visible button of that object name with
//                         the mouse: the press brings the window the button
//                         is in (a screen of the back office's MDI area) to
//                         the front first, as a user's click does
//   elige TEXTO           in the focused list or tree, makes the row whose
//                         first column shows TEXTO current and presses Enter
//   vuelca NOMBRE         notes the rows of the visible list or table of that
//                         object name (or class name): "filas N", then one
//                         "fila <columns separated by " | ">" line each
//   texto NOMBRE          notes "texto NOMBRE = <text>" of the visible edit,
//                         combo box or label of that object name
//   foto RUTA             saves a picture of the active window
//   fin                   notes "fin"
// A step that waits is tried again every 50 ms; a key step runs once and may
// open a modal window, inside whose loop the next steps go on.
//
// The steps go on only where a user's keys and clicks would be taken: while
// the program waits for its user (its event loop, the main one or a modal
// window's, is about to block), never inside a loop of its own that only
// keeps the screen painted, such as the daily copy's progress bar, whose
// processEvents holds the user's input back until the work is over. A wait
// is met when it holds at two such moments in a row: a focus that a pending
// event is about to move does not count.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

class Guion : public QObject {
public:
    Guion(const QString& guion, const QString& registro) : registro_(registro) {
        QFile f(guion);
        if (f.open(QIODevice::ReadOnly))
            for (const QString& linea : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const QString paso = linea.trimmed();
                if (!paso.isEmpty() && !paso.startsWith(u'#'))
                    pasos_ << paso;
            }
        Anotar(QStringLiteral("guion %1 pasos").arg(pasos_.size()));
        connect(&reloj_, &QTimer::timeout, this, &Guion::Avanzar);
        reloj_.start(50);
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { esperaUsuario_ = true; });
            connect(d, &QAbstractEventDispatcher::awake, this, [this] { esperaUsuario_ = false; });
        }
    }

private:
    void Anotar(const QString& linea) {
        QFile f(registro_);
        if (f.open(QIODevice::Append))
            f.write((linea + u'\n').toUtf8());
    }

    static QWidget* Foco() {
        if (QWidget* w = QApplication::focusWidget())
            return w;
        QWidget* ventana = QApplication::activeModalWidget();
        if (!ventana)
            ventana = QApplication::activeWindow();
        return ventana ? (ventana->focusWidget() ? ventana->focusWidget() : ventana) : nullptr;
    }

    static bool Nombrado(const QObject* o, const QString& nombre) {
        return o->objectName() == nombre || QLatin1String(o->metaObject()->className()) == nombre;
    }

    template <typename T>
    static T* Visible(const QString& nombre) {
        for (QWidget* ventana : QApplication::topLevelWidgets()) {
            if (!ventana->isVisible())
                continue;
            if (auto* w = qobject_cast<T*>(ventana); w && Nombrado(w, nombre))
                return w;
            for (T* w : ventana->findChildren<T*>())
                if (w->isVisible() && Nombrado(w, nombre))
                    return w;
        }
        return nullptr;
    }

    bool Cumple(const QString& orden, const QString& valor) {
        if (orden == QLatin1String("espera-foco")) {
            for (const QObject* o = Foco(); o; o = o->parent())
                if (Nombrado(o, valor))
                    return true;
            return false;
        }
        if (orden == QLatin1String("espera-archivo"))
            return QFileInfo(valor).size() > 0;
        return true;
    }

    static QModelIndex Buscar(const QAbstractItemModel& m, const QString& texto, const QModelIndex& padre = {}) {
        for (int fila = 0; fila < m.rowCount(padre); ++fila) {
            const QModelIndex i = m.index(fila, 0, padre);
            if (i.data().toString().trimmed() == texto)
                return i;
            if (const QModelIndex hijo = Buscar(m, texto, i); hijo.isValid())
                return hijo;
        }
        return {};
    }

    void Volcar(const QString& nombre) {
        QAbstractItemView* vista = Visible<QAbstractItemView>(nombre);
        if (!vista || !vista->model()) {
            Anotar(QStringLiteral("sin vista %1").arg(nombre));
            return;
        }
        const QAbstractItemModel& m = *vista->model();
        Anotar(QStringLiteral("filas %1").arg(m.rowCount()));
        for (int fila = 0; fila < m.rowCount(); ++fila) {
            QStringList columnas;
            for (int c = 0; c < m.columnCount(); ++c)
                columnas << m.index(fila, c).data().toString();
            Anotar(QStringLiteral("fila ") + columnas.join(QStringLiteral(" | ")));
        }
    }

    void Ejecutar(const QString& orden, const QString& valor) {
        QPointer<QWidget> w = Foco();
        if (orden == QLatin1String("teclea")) {
            if (w)
                QTest::keyClicks(w, valor);
        } else if (orden == QLatin1String("tecla")) {
            const QKeyCombination k = QKeySequence::fromString(valor)[0];
            // A window manager gives the keyboard to the window the focus is
            // in. The offscreen platform may leave the login, hidden by now,
            // as the active window, and the shortcuts of the window the key
            // goes to (Enter on a catalog opens its row) would not hear it.
            if (w && w->window() != QApplication::activeWindow())
                QApplication::setActiveWindow(w->window());
            if (w)
                QTest::keyClick(w, k.key(), k.keyboardModifiers());
        } else if (orden == QLatin1String("clic")) {
            if (QAbstractButton* b = Visible<QAbstractButton>(valor))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                Anotar(QStringLiteral("sin botón %1").arg(valor));
        } else if (orden == QLatin1String("elige")) {
            auto* vista = qobject_cast<QAbstractItemView*>(w.data());
            const QModelIndex i = vista && vista->model() ? Buscar(*vista->model(), valor) : QModelIndex();
            if (!i.isValid()) {
                Anotar(QStringLiteral("sin fila %1").arg(valor));
                return;
            }
            vista->setCurrentIndex(i);
            vista->scrollTo(i);
            QTest::keyClick(vista, Qt::Key_Return);
        } else if (orden == QLatin1String("vuelca")) {
            Volcar(valor);
        } else if (orden == QLatin1String("texto")) {
            QString texto = QStringLiteral("(sin control)");
            if (auto* c = Visible<QComboBox>(valor))
                texto = c->currentText();
            else if (auto* e = Visible<QLineEdit>(valor))
                texto = e->text();
            else if (auto* l = Visible<QLabel>(valor))
                texto = l->text();
            Anotar(QStringLiteral("texto %1 = %2").arg(valor, texto));
        } else if (orden == QLatin1String("foto")) {
            if (QWidget* ventana = w ? w->window() : nullptr)
                ventana->grab().save(valor);
        } else if (orden == QLatin1String("fin")) {
            Anotar(QStringLiteral("fin"));
        } else {
            Anotar(QStringLiteral("paso desconocido %1").arg(orden));
        }
    }

    // Runs from the timer, also inside the loop of a modal window a key step
    // opened: the step is counted as done before it runs.
    void Avanzar() {
        while (siguiente_ < pasos_.size()) {
            const QString paso = pasos_[siguiente_];
            const QString orden = paso.section(u' ', 0, 0);
            const QString valor = paso.section(u' ', 1);
            const bool espera = orden.startsWith(QLatin1String("espera-"));
            const bool cumple = esperaUsuario_ && Cumple(orden, valor);
            if (!cumple || (espera && !visto_)) {
                visto_ = cumple;
                // A wait that lasts says where the focus is, once.
                if (++esperas_ == 100)
                    Anotar(
                        QStringLiteral("esperando \"%1\"; foco en %2%3")
                            .arg(paso, DescribirFoco(),
                                 esperaUsuario_ ? QString() : QStringLiteral("; el programa no atiende al usuario")));
                return;
            }
            visto_ = false;
            esperas_ = 0;
            ++siguiente_;
            Anotar(QStringLiteral("paso %1: %2").arg(siguiente_).arg(paso));
            if (espera)
                continue;
            // From a timer of its own: Qt fires no timer again while its
            // handler runs, and this one must go on inside a modal loop.
            QTimer::singleShot(0, this, [this, orden, valor] { Ejecutar(orden, valor); });
            return;
        }
        reloj_.stop();
    }

    static QString DescribirFoco() {
        QStringList cadena;
        for (const QObject* o = Foco(); o; o = o->parent())
            cadena << QLatin1String(o->metaObject()->className()) + u'/' + o->objectName();
        return cadena.isEmpty() ? QStringLiteral("ninguno") : cadena.join(QStringLiteral(" < "));
    }

    QString registro_;
    QStringList pasos_;
    int esperas_ = 0;
    // The event loop has run out of work and waits for the user's input.
    bool esperaUsuario_ = false;
    // The wait under way was met at the previous tick.
    bool visto_ = false;
    qsizetype siguiente_ = 0;
    QTimer reloj_;
};

void IniciarGuion() {
    const QString guion = qEnvironmentVariable("QUORVI_GUION");
    if (guion.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    new Guion(guion, qEnvironmentVariable("QUORVI_GUION_REGISTRO"));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(IniciarGuion)
