/*
 * Translates between Qt keys, Windows virtual-key codes with a modifier code, and the names shown
 * for them. TeclaVirtual and CombinacionTecla turn an event into the stored pair, and TeclaQt goes
 * back from the pair to a Qt key. NombreTecla and TeclaDeNombre do the same between the pair and
 * text. Letters, digits and F keys are computed as offsets within ranges, while the remaining keys
 * come from constant tables searched in order, so nothing here keeps state between calls.
 */
#include "platform/TeclasVirtuales.h"

#include <utility>

namespace plataforma {

namespace {

struct Par {
    int qt;
    quint16 vk;
};

// Keys with one code each; the first row of a code is the key it maps back
// to. Letters, digits and F keys are ranges (below).
constexpr Par kTeclas[] = {
    {Qt::Key_Backspace, kVkRetroceso},
    {Qt::Key_Tab, kVkTabulador},
    {Qt::Key_Backtab, kVkTabulador},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, kVkEnter},
    {Qt::Key_Enter, kVkEnter},
    {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl},
    {Qt::Key_Alt, kVkAlt},
    {Qt::Key_AltGr, kVkAlt},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, kVkEsc},
    {Qt::Key_Space, kVkEspacio},
    {Qt::Key_PageUp, kVkRePag},
    {Qt::Key_PageDown, kVkAvPag},
    {Qt::Key_End, kVkFin},
    {Qt::Key_Home, kVkInicio},
    {Qt::Key_Left, kVkIzquierda},
    {Qt::Key_Up, kVkArriba},
    {Qt::Key_Right, kVkDerecha},
    {Qt::Key_Down, kVkAbajo},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, kVkInsert},
    {Qt::Key_Delete, kVkSupr},
    {Qt::Key_Help, 47},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    // The punctuation keys of a US keyboard, unshifted and shifted.
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_Ntilde, 192},  // where a Spanish keyboard has it
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The numeric keypad: the same Qt keys with Qt::KeypadModifier. Without
// Num Lock its keys are the movement keys, which keep their own codes.
constexpr Par kTeclado[] = {
    {Qt::Key_Asterisk, kVkTecladoPor}, {Qt::Key_Plus, kVkTecladoMas},    {Qt::Key_Minus, kVkTecladoMenos},
    {Qt::Key_Period, kVkTecladoPunto}, {Qt::Key_Comma, kVkTecladoPunto}, {Qt::Key_Slash, kVkTecladoEntre},
};

// Shift with a top-row digit, as a US keyboard gives it.
constexpr Par kDigitosConShift[] = {
    {Qt::Key_ParenRight, kVk0},      {Qt::Key_Exclam, kVk0 + 1},    {Qt::Key_At, kVk0 + 2},
    {Qt::Key_NumberSign, kVk0 + 3},  {Qt::Key_Dollar, kVk0 + 4},    {Qt::Key_Percent, kVk0 + 5},
    {Qt::Key_AsciiCircum, kVk0 + 6}, {Qt::Key_Ampersand, kVk0 + 7}, {Qt::Key_Asterisk, kVk0 + 8},
    {Qt::Key_ParenLeft, kVk0 + 9},
};

// X11 and evdev keycodes of the top-row digits 1 ... 9, 0.
constexpr quint32 kNativoUno = 10;
// The codes run 10 to 18 for the digits 1 to 9 and then 19 for 0, so zero needs its own case in
// TeclaVirtual.
constexpr quint32 kNativoCero = 19;

// 0 means not found, so no row may use 0 as its code.
template <size_t N>
quint16 Buscar(const Par (&tabla)[N], int qt) {
    for (const Par& p : tabla)
        if (p.qt == qt)
            return p.vk;
    return 0;
}

// The first match wins, which makes row order matter: 13 gives Key_Return rather than Key_Enter,
// and 192 gives Key_QuoteLeft rather than Key_AsciiTilde or Key_Ntilde.
template <size_t N>
int BuscarQt(const Par (&tabla)[N], quint16 vk) {
    for (const Par& p : tabla)
        if (p.vk == vk)
            return p.qt;
    return 0;
}

}  // namespace

// The order of the tests matters, because one Qt key can stand for several codes and the modifiers
// or the native code tell them apart.
quint16 TeclaVirtual(int teclaQt, Qt::KeyboardModifiers modificadores, quint32 codigoNativo) {
    // Must come before the plain digits, which have the same Qt values: a keypad 5 gives 96 + 5 =
    // 101, a top-row 5 gives 53. Keypad keys without a row in kTeclado, such as Enter or the
    // arrows, fall through to kTeclas.
    if (modificadores & Qt::KeypadModifier) {
        if (teclaQt >= Qt::Key_0 && teclaQt <= Qt::Key_9)
            return quint16(kVkTeclado0 + (teclaQt - Qt::Key_0));
        if (const quint16 vk = Buscar(kTeclado, teclaQt))
            return vk;
    }
    if (teclaQt >= Qt::Key_A && teclaQt <= Qt::Key_Z)
        return quint16(kVkA + (teclaQt - Qt::Key_A));
    if (teclaQt >= Qt::Key_0 && teclaQt <= Qt::Key_9)
        return quint16(kVk0 + (teclaQt - Qt::Key_0));
    if (teclaQt >= Qt::Key_F1 && teclaQt <= Qt::Key_F24)
        return quint16(kVkF1 + (teclaQt - Qt::Key_F1));
    // The physical key is tried before the symbol, since layouts differ: on a Spanish keyboard
    // Shift+8 types "(", which the US table would take for 9. Its native code 17 gives 48 + 1 +
    // (17 - 10) = 56, the code of '8'.
    if ((modificadores & Qt::ShiftModifier) && codigoNativo >= kNativoUno && codigoNativo <= kNativoCero)
        return quint16(codigoNativo == kNativoCero ? quint32(kVk0) : kVk0 + 1 + (codigoNativo - kNativoUno));
    // Reached when the native code is outside the digit row, for instance when the caller left it
    // at 0; the symbol is then read as on a US keyboard.
    if (modificadores & Qt::ShiftModifier)
        if (const quint16 vk = Buscar(kDigitosConShift, teclaQt))
            return vk;
    return Buscar(kTeclas, teclaQt);
}

// A binding holds a single modifier, so Ctrl+Shift is reported as kConShift and the Ctrl is lost.
int CombinacionTecla(Qt::KeyboardModifiers modificadores) {
    if (modificadores & Qt::AltModifier)
        return kConAlt;
    if (modificadores & Qt::ShiftModifier)
        return kConShift;
    if (modificadores & Qt::ControlModifier)
        return kConCtrl;
    return kSinModificador;
}

bool EsTeclaModificadora(quint16 vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkAlt || (vk >= 160 && vk <= 165);
}

Qt::KeyboardModifiers ModificadoresDeCombinacion(int combinacion) {
    switch (combinacion) {
    case kConCtrl: return Qt::ControlModifier;
    case kConShift: return Qt::ShiftModifier;
    case kConAlt: return Qt::AltModifier;
    // An unknown stored code is treated as no modifier.
    default: return Qt::NoModifier;
    }
}

// Digits come back as digit keys even with Shift: code 51 with kConShift gives Key_3 plus Shift,
// not Key_NumberSign.
QKeyCombination TeclaQt(int combinacion, quint16 vk) {
    const Qt::KeyboardModifiers modificadores = ModificadoresDeCombinacion(combinacion);
    int qt = 0;
    Qt::KeyboardModifiers teclado = Qt::NoModifier;
    if (vk >= kVkA && vk < kVkA + 26)
        qt = Qt::Key_A + (vk - kVkA);
    else if (vk >= kVk0 && vk < kVk0 + 10)
        qt = Qt::Key_0 + (vk - kVk0);
    else if (vk >= kVkF1 && vk < kVkF1 + 24)
        qt = Qt::Key_F1 + (vk - kVkF1);
    else if (vk >= kVkTeclado0 && vk < kVkTeclado0 + 10)
        qt = Qt::Key_0 + (vk - kVkTeclado0);
    else if ((qt = BuscarQt(kTeclado, vk)) == 0)
        qt = BuscarQt(kTeclas, vk);
    // The keypad flag is what separates code 101 from code 53, as both give Key_5. Code 108 is
    // inside this range but has no row in kTeclado, so it still ends as Key_unknown.
    if (vk >= kVkTeclado0 && vk <= kVkTecladoEntre)
        teclado = Qt::KeypadModifier;
    if (qt == 0)
        return QKeyCombination(modificadores, Qt::Key_unknown);
    return QKeyCombination(modificadores | teclado, Qt::Key(qt));
}

QString NombreTecla(int combinacion, int tecla) {
    const QString modificador = combinacion == kConCtrl    ? QStringLiteral("Ctrl")
                                : combinacion == kConShift ? QStringLiteral("Shift")
                                : combinacion == kConAlt   ? QStringLiteral("Alt")
                                                           : QString();
    // Adds the modifier for Enter and the letter range; the names returned without it drop the
    // modifier even when the binding has one.
    const auto con = [&modificador](const QString& nombre) {
        return modificador.isEmpty() ? nombre : modificador + QStringLiteral(" + ") + nombre;
    };
    if (tecla == kVkEnter)
        return con(QStringLiteral("Enter"));
    if (tecla == kVkEsc)
        return QStringLiteral("Esc");
    if (tecla == kVkInsert)
        return QStringLiteral("Insert");
    if (tecla == kVkSupr)
        return QStringLiteral("Supr");
    // The letters and the two codes after them; a digit is not named.
    if (tecla >= kVkA && tecla <= kVkA + 27)
        return con(QString(QChar(tecla)));
    // Code 116 gives 116 - 112 + 1, so "F5". F13 to F24 have codes but no name, and fall to the
    // last return.
    if (tecla >= kVkF1 && tecla < kVkF1 + 12)
        return QStringLiteral("F%1").arg(tecla - kVkF1 + 1);
    // Such a text cannot be read back: TeclaDeNombre refuses a modifier without a key.
    return modificador;
}

// Gives 121 names: 26 letters under four prefixes, 12 function keys and 5 others. The blanks pad
// each non-empty prefix to seven characters, and TeclaDeNombre accepts that spacing.
QStringList ListaNombresTeclas() {
    QStringList r;
    for (const QString& prefijo :
         {QString(), QStringLiteral("Alt  + "), QStringLiteral("Ctrl + "), QStringLiteral("Shift+ ")})
        for (char c = 'A'; c <= 'Z'; ++c)
            r << prefijo + QLatin1Char(c);
    for (int f = 1; f <= 12; ++f)
        r << QStringLiteral("F%1").arg(f);
    r << QStringLiteral("Supr") << QStringLiteral("Enter") << QStringLiteral("Esc") << QStringLiteral("Insert")
      << QStringLiteral("Ctrl + Enter");
    return r;
}

bool TeclaDeNombre(const QString& nombre, int& combinacion, int& tecla) {
    QString texto = nombre.trimmed();
    int c = kSinModificador;
    for (const auto& [prefijo, codigo] :
         {std::pair{QStringLiteral("Ctrl"), kConCtrl}, std::pair{QStringLiteral("Shift"), kConShift},
          std::pair{QStringLiteral("Alt"), kConAlt}}) {
        // Without a '+' after it the word is not taken as a modifier and stays in the text.
        if (!texto.startsWith(prefijo, Qt::CaseInsensitive) || !texto.mid(prefijo.size()).trimmed().startsWith(u'+'))
            continue;
        c = codigo;
        texto = texto.mid(prefijo.size()).trimmed().mid(1).trimmed();
        // One modifier at most is removed: "Ctrl + Shift + A" leaves "Shift + A", which names no
        // key and is refused.
        break;
    }
    int t = 0;
    // For 'A' to 'Z' and '0' to '9' the character code is also the virtual-key code. Lower-case
    // letters are refused, and the limit of 128 keeps out letters such as "Ñ", whose character
    // code is not a key code. "F" alone is taken here as the letter.
    if (texto.size() == 1 && (texto.at(0).isUpper() || texto.at(0).isDigit()) && texto.at(0).unicode() < 128)
        t = texto.at(0).unicode();
    else if (texto.compare(QLatin1String("Enter"), Qt::CaseInsensitive) == 0)
        t = kVkEnter;
    else if (c == kSinModificador) {
        static const std::pair<const char*, int> nombres[] = {
            {"Esc", kVkEsc}, {"Supr", kVkSupr}, {"Insert", kVkInsert}};
        for (const auto& [n, codigo] : nombres)
            if (texto.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                t = codigo;
        bool numero = false;
        // "F5" gives 112 + 5 - 1 = 116. "F13" is refused, in line with NombreTecla.
        const int f = texto.startsWith(u'F', Qt::CaseInsensitive) ? texto.mid(1).toInt(&numero) : 0;
        if (numero && f >= 1 && f <= 12)
            t = kVkF1 + f - 1;
    }
    // The output arguments are set after this test, so a refused name leaves the caller's pair
    // unchanged.
    if (t == 0)
        return false;
    combinacion = c;
    tecla = t;
    return true;
}

}  // namespace plataforma
