/*
 * Checks the translation between Qt keys and the Windows virtual-key codes stored with the key
 * bindings, in both directions, and the names by which users pick those keys. A binding is a pair
 * of numbers, a modifier code (0 none, 1 Ctrl, 2 Shift, 3 Alt) and a virtual-key code. The round
 * trips go from the pair to a Qt combination with TeclaQt and back with TeclaVirtual and
 * CombinacionTecla, first over the seeded SQL rows and then over a wide range of codes. The last
 * test does the same between names and pairs.
 */
#include "platform/TeclasVirtuales.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>

using namespace plataforma;

namespace {

// One seeded binding: codigo identifies the function and appears here only in failure messages,
// while combinacion and tecla form the stored pair under test.
struct Fila {
    int codigo;
    int combinacion;
    int tecla;
};

// The key-binding rows the store database is seeded with.
std::vector<Fila> FilasSembradas() {
    // A function that returns a value cannot use ASSERT_TRUE, so a file that does not open is only
    // recorded as a failure and yields an empty list. The caller's check on the number of rows
    // then stops the test.
    QFile f(QStringLiteral(QUORVI_DATOS_SQL));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << QUORVI_DATOS_SQL;
    const QString texto = QString::fromLatin1(f.readAll());
    // The three columns must open the column list in this order; [^)]* skips the remaining column
    // names. The comma after the third number requires a further value, so the row's later values
    // are left unread. Being static, the pattern is compiled once.
    static const QRegularExpression fila(
        QStringLiteral(
            R"(INSERT INTO FUNCIONXTECLA \(CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL[^)]*\) VALUES \((\d+), (\d+), (\d+),)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<Fila> filas;
    for (auto it = fila.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        filas.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    return filas;
}

TEST(TeclasVirtuales, CadaAtajoSembradoEsUnaTeclaQtYVuelve) {
    const std::vector<Fila> filas = FilasSembradas();
    // Without a fixed count, a change in the SQL wording that made the pattern match nothing would
    // leave the loop empty and the test passing.
    ASSERT_EQ(filas.size(), 33u);
    for (const Fila& f : filas) {
        const QKeyCombination qt = TeclaQt(f.combinacion, quint16(f.tecla));
        ASSERT_NE(qt.key(), Qt::Key_unknown) << "función " << f.codigo;
        // The way back goes through a real QKeyEvent, as a key press would arrive, so
        // TeclaVirtualDe is covered as well as the plain number functions.
        const QKeyEvent evento(QEvent::KeyPress, qt.key(), qt.keyboardModifiers());
        EXPECT_EQ(TeclaVirtualDe(evento), f.tecla) << "función " << f.codigo;
        EXPECT_EQ(CombinacionTecla(evento.modifiers()), f.combinacion) << "función " << f.codigo;
    }
}

TEST(TeclasVirtuales, DeTeclaQtACodigoDeWindows) {
    // Each row gives a Qt key, its modifiers and a native key code (0 when there is none to
    // offer), then the expected virtual key and modifier code. Function keys count up from 112, so
    // F5 is 112 + 4 = 116. Digits depend on the keypad flag: Key_0 is 48 on the main row and 96
    // with KeypadModifier. Alt with Ctrl gives 3, so Alt wins over Ctrl. A key without a
    // counterpart, such as VolumeUp, gives 0.
    const struct {
        int tecla;
        Qt::KeyboardModifiers modificadores;
        quint32 nativo;
        int vk;
        int combinacion;
    } casos[] = {
        {Qt::Key_F1, Qt::NoModifier, 0, 112, 0},
        {Qt::Key_F5, Qt::NoModifier, 0, 116, 0},
        {Qt::Key_F12, Qt::NoModifier, 0, 123, 0},
        {Qt::Key_F5, Qt::ShiftModifier, 0, 116, 2},
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, 0, 116, 2},  // Shift wins over Ctrl
        {Qt::Key_F5, Qt::AltModifier | Qt::ControlModifier, 0, 116, 3},
        {Qt::Key_S, Qt::ControlModifier, 0, 83, 1},
        {Qt::Key_Return, Qt::NoModifier, 0, 13, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, 13, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0, 27, 0},
        {Qt::Key_Delete, Qt::NoModifier, 0, 46, 0},
        {Qt::Key_Insert, Qt::NoModifier, 0, 45, 0},
        {Qt::Key_0, Qt::NoModifier, 0, 48, 0},
        {Qt::Key_9, Qt::NoModifier, 0, 57, 0},
        {Qt::Key_0, Qt::KeypadModifier, 0, 96, 0},
        {Qt::Key_7, Qt::KeypadModifier, 0, 103, 0},
        {Qt::Key_9, Qt::KeypadModifier, 0, 105, 0},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0, 106, 0},
        {Qt::Key_Plus, Qt::KeypadModifier, 0, 107, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, 0, 109, 0},
        {Qt::Key_Period, Qt::KeypadModifier, 0, 110, 0},
        {Qt::Key_Comma, Qt::KeypadModifier, 0, 110, 0},
        {Qt::Key_Slash, Qt::KeypadModifier, 0, 111, 0},
        {Qt::Key_Home, Qt::KeypadModifier, 0, 36, 0},  // keypad without Num Lock
        {Qt::Key_Left, Qt::NoModifier, 0, 37, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, 38, 0},
        {Qt::Key_Right, Qt::NoModifier, 0, 39, 0},
        {Qt::Key_Down, Qt::NoModifier, 0, 40, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 33, 0},
        {Qt::Key_PageDown, Qt::NoModifier, 0, 34, 0},
        {Qt::Key_Home, Qt::NoModifier, 0, 36, 0},
        {Qt::Key_End, Qt::NoModifier, 0, 35, 0},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, 49, 2},
        {Qt::Key_QuoteDbl, Qt::ShiftModifier, 11, 50, 2},  // Shift+2 of a Spanish layout, told by its keycode
        {Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier, 0, 16, 2},
        {Qt::Key_Control, Qt::ControlModifier, 0, 17, 1},
        {Qt::Key_Alt, Qt::AltModifier, 0, 18, 3},
        {Qt::Key_Minus, Qt::NoModifier, 0, 189, 0},
        {Qt::Key_Ntilde, Qt::NoModifier, 0, 192, 0},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0, 0, 0},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TeclaVirtual(c.tecla, c.modificadores, c.nativo), c.vk) << std::hex << c.tecla;
        EXPECT_EQ(CombinacionTecla(c.modificadores), c.combinacion) << std::hex << c.tecla;
    }
    // Shift pressed while Ctrl is held still counts as a bare modifier, not as a shortcut's main
    // key.
    EXPECT_TRUE(EsTeclaModificadora(TeclaVirtual(Qt::Key_Shift, Qt::ControlModifier)));
    EXPECT_TRUE(EsTeclaModificadora(kVkAlt));
    EXPECT_FALSE(EsTeclaModificadora(kVkF1 + 4));
}

TEST(TeclasVirtuales, IdaYVueltaDeCadaCodigo) {
    // F1-F24, digits, letters and the keypad, with every modifier code.
    std::vector<int> codigos;
    for (int vk = 112; vk <= 135; ++vk)
        codigos.push_back(vk);
    for (int vk = 48; vk <= 57; ++vk)
        codigos.push_back(vk);
    for (int vk = 65; vk <= 90; ++vk)
        codigos.push_back(vk);
    // 108 is the one keypad code left out of the round trip.
    for (int vk = 96; vk <= 111; ++vk)
        if (vk != 108)
            codigos.push_back(vk);
    for (int vk : {8,  9,  13,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40,
                   45, 46, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222})
        codigos.push_back(vk);
    // The 101 codes under 4 modifier codes make 404 round trips. Keypad codes come back with
    // KeypadModifier added to the requested modifier, so CombinacionTecla has to ignore that flag
    // for the second check to hold.
    for (int combinacion = 0; combinacion <= 3; ++combinacion)
        for (int vk : codigos) {
            const QKeyCombination qt = TeclaQt(combinacion, quint16(vk));
            ASSERT_NE(qt.key(), Qt::Key_unknown) << vk;
            EXPECT_EQ(TeclaVirtual(qt.key(), qt.keyboardModifiers()), vk) << combinacion << "/" << vk;
            EXPECT_EQ(CombinacionTecla(qt.keyboardModifiers()), combinacion) << vk;
        }
    // The keypad flag is what separates 96 from the main-row zero, 48: both use the same Qt key,
    // so dropping the flag would break the way back.
    EXPECT_EQ(TeclaQt(0, 96).keyboardModifiers(), Qt::KeypadModifier);
    EXPECT_EQ(TeclaQt(2, 116), QKeyCombination(Qt::ShiftModifier, Qt::Key_F5));
    EXPECT_EQ(TeclaQt(0, 255).key(), Qt::Key_unknown);
}

}  // namespace

TEST(TeclasVirtuales, NombresDeLasTeclasYSusPares) {
    // Name as offered or shown -> stored pair; and the pair's shown name.
    const struct {
        // The double blank in "Alt  + H" and the missing one in "Shift+ T" are the spellings of
        // the offered list. Reading accepts them along with outer blanks, and NombreTecla gives a
        // single spelling back: (2, 84) is shown as "Shift + T" whichever way it was typed.
        const char* nombre;
        int combinacion, tecla;
        const char* mostrado;
    } casos[] = {
        {"Alt  + H", 3, 72, "Alt + H"},
        {"Ctrl + Enter", 1, 13, "Ctrl + Enter"},
        {"Shift+ T", 2, 84, "Shift + T"},
        {"F5", 0, 116, "F5"},
        {"Supr", 0, 46, "Supr"},
        {"A", 0, 65, "A"},
        {"Ctrl + C", 1, 67, "Ctrl + C"},
        {"Enter", 0, 13, "Enter"},
        {"Esc", 0, 27, "Esc"},
        {"Insert", 0, 45, "Insert"},
        {"F12", 0, 123, "F12"},
        {"Alt + H", 3, 72, "Alt + H"},
        {" Shift + T ", 2, 84, "Shift + T"},
    };
    for (const auto& c : casos) {
        // Starting from -1, which is neither a modifier code nor a key code, shows that both
        // outputs are really written.
        int combinacion = -1, tecla = -1;
        ASSERT_TRUE(plataforma::TeclaDeNombre(QLatin1String(c.nombre), combinacion, tecla)) << c.nombre;
        EXPECT_EQ(combinacion, c.combinacion) << c.nombre;
        EXPECT_EQ(tecla, c.tecla) << c.nombre;
        EXPECT_EQ(plataforma::NombreTecla(combinacion, tecla), QLatin1String(c.mostrado)) << c.nombre;
    }
    // Texts that name no key leave the pair alone.
    for (const char* nombre : {"", "F13", "Ctrl + ", "Ctrl + F5", "ab", "Alt + Esc"}) {
        // Both start at 9, so a partial write before the refusal would show. "Ctrl + F5" has a
        // valid modifier and a valid key, yet names accept no modifier on function keys, although
        // TeclaQt does accept that pair.
        int combinacion = 9, tecla = 9;
        EXPECT_FALSE(plataforma::TeclaDeNombre(QLatin1String(nombre), combinacion, tecla)) << nombre;
        EXPECT_EQ(combinacion, 9);
        EXPECT_EQ(tecla, 9);
    }
    const QStringList lista = plataforma::ListaNombresTeclas();
    // The list has 121 entries in fixed blocks: plain letters at 0 to 25, Alt at 26, Ctrl at 52,
    // Shift at 78, F1 to F12 at 104 to 115, and five single entries from 116. The positions
    // checked below are the starts of these blocks.
    ASSERT_EQ(lista.size(), 26 * 4 + 12 + 5);
    EXPECT_EQ(lista.at(0), u"A");
    EXPECT_EQ(lista.at(26), u"Alt  + A");
    EXPECT_EQ(lista.at(52), u"Ctrl + A");
    EXPECT_EQ(lista.at(78), u"Shift+ A");
    EXPECT_EQ(lista.mid(104, 1), QStringList{QStringLiteral("F1")});
    EXPECT_EQ(lista.mid(116), (QStringList{QStringLiteral("Supr"), QStringLiteral("Enter"), QStringLiteral("Esc"),
                                           QStringLiteral("Insert"), QStringLiteral("Ctrl + Enter")}));
    // Every key offered names a key.
    for (const QString& n : lista) {
        int combinacion = 0, tecla = 0;
        EXPECT_TRUE(plataforma::TeclaDeNombre(n, combinacion, tecla)) << n.toStdString();
    }
}
