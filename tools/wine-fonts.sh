# Sourced by whatever runs the Windows build under Wine (tools/wine-run.sh, the Windows
# end-to-end, the start-up benchmark): the fonts the programs there see.
#
# Without it a Wine prefix holds no font of its own (Debian's Wine loads none of the
# fonts of fonts-wine), and every face a program asks for (MS Sans Serif, Arial, MS
# Shell Dlg) comes from the build machine's fontconfig: Liberation Sans. Its table of
# smoothing asks for unsmoothed letters from 9 to 17 pixels; Wine draws those hinted
# for one-bit output but reports each letter's box as hinted for smoothing, and Qt's
# font engine draws each letter into that box, so whatever falls outside it is lost:
# at 11 pixels the I and the ! entirely, and a pixel off the edge of others, eating
# the space after a К. So a prefix sees only the metric twins of Windows' own Arial,
# Times New Roman and Courier New from the Debian package fonts-croscore, smoothed at
# every size, under Windows' names (Wine's table of font replacements), and none of
# the build machine's fonts. The program's design font is then Arial, with the metrics
# of the Liberation Sans that Linux shows. (A user's Windows has MS Sans Serif, which
# comes first: the system's bitmap font, which every Windows has.)

# The fontconfig set-up that shows Wine those fonts only.
export FONTCONFIG_FILE
FONTCONFIG_FILE="$(dirname "${BASH_SOURCE[0]}")/wine-fonts.conf"

# The replacements, as one line each: what every prefix must hold.
wine_font_replacements=("Arial=Arimo" "Times New Roman=Tinos" "Courier New=Cousine")

# wine_fonts_setup: writes the replacements into the prefix of WINEPREFIX, whose
# server then has ended. Fails when the fonts are not installed.
wine_fonts_setup() {
    local pair
    [ -e /usr/share/fonts/truetype/croscore/Arimo-Regular.ttf ] || {
        echo "the fonts of the Windows tests are missing: run tools/ensure-packages.sh windows" >&2
        return 1
    }
    for pair in "${wine_font_replacements[@]}"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /t REG_SZ \
            /d "${pair#*=}" /f >/dev/null 2>&1 || return 1
    done
    wineserver -w
}
