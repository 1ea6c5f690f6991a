#include "platform/TeclasVirtuales.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>

using namespace plataforma;

namespace {

struct Fila {
    int codigo;
    int combinacion;
    int tecla;
};

// The key-binding rows the store database is seeded with.
std::vector<Fila> FilasSembradas() {
    QFile f(QStringLiteral(QUORVI_DATOS_SQL));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << QUORVI_DATOS_SQL;
    const QString texto = QString::fromLatin1(f.readAll());
    static const QRegularExpression fila(
        QStringLiteral(R"(INSERT INTO FUNCIONXTECLA \(CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL[^)]*\) VALUES \((\d+), (\d+), (\d+),)"),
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
    ASSERT_EQ(filas.size(), 33u);
    for (const Fila& f : filas) {
        const QKeyCombination qt = TeclaQt(f.combinacion, quint16(f.tecla));
        ASSERT_NE(qt.key(), Qt::Key_unknown) << "función " << f.codigo;
        const QKeyEvent evento(QEvent::KeyPress, qt.key(), qt.keyboardModifiers());
        EXPECT_EQ(TeclaVirtualDe(evento), f.tecla) << "función " << f.codigo;
        EXPECT_EQ(CombinacionTecla(evento.modifiers()), f.combinacion) << "función " << f.codigo;
    }
}

TEST(TeclasVirtuales, DeTeclaQtACodigoDeWindows) {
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
    EXPECT_TRUE(EsTeclaModificadora(TeclaVirtual(Qt::Key_Shift, Qt::ControlModifier)));
    EXPECT_TRUE(EsTeclaModificadora(kVkAlt));
    EXPECT_FALSE(EsTeclaModificadora(kVkF1 + 4));
}

TEST(TeclasVirtuales, IdaYVueltaDeCadaCodigo) {
    // F1-F24, digits, letters and the keypad, with every modifier code.
    std::vector<int> codigos;
    for (int vk = 112; vk <= 135; ++vk) codigos.push_back(vk);
    for (int vk = 48; vk <= 57; ++vk) codigos.push_back(vk);
    for (int vk = 65; vk <= 90; ++vk) codigos.push_back(vk);
    for (int vk = 96; vk <= 111; ++vk)
        if (vk != 108) codigos.push_back(vk);
    for (int vk : {8, 9, 13, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222})
        codigos.push_back(vk);
    for (int combinacion = 0; combinacion <= 3; ++combinacion)
        for (int vk : codigos) {
            const QKeyCombination qt = TeclaQt(combinacion, quint16(vk));
            ASSERT_NE(qt.key(), Qt::Key_unknown) << vk;
            EXPECT_EQ(TeclaVirtual(qt.key(), qt.keyboardModifiers()), vk) << combinacion << "/" << vk;
            EXPECT_EQ(CombinacionTecla(qt.keyboardModifiers()), combinacion) << vk;
        }
    EXPECT_EQ(TeclaQt(0, 96).keyboardModifiers(), Qt::KeypadModifier);
    EXPECT_EQ(TeclaQt(2, 116), QKeyCombination(Qt::ShiftModifier, Qt::Key_F5));
    EXPECT_EQ(TeclaQt(0, 255).key(), Qt::Key_unknown);
}

}  // namespace
