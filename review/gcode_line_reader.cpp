#include "gcode_line_reader.h"

namespace zarvel {
GcodeLine GcodeLineReader::Line() {
  EndWord();
  return m_line;
}

void GcodeLineReader::StartWord(unsigned char letter) {
  EndWord();
  m_letter = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
}

void GcodeLineReader::EndWord() {
  if (m_letter != 0 && m_digits) {
    m_line.letters |= 1u << (m_letter - 'A');
    if (m_letter == 'G' && !m_negative && !m_fraction && m_whole <= 3) {
      m_line.motion = static_cast<int>(m_whole);
    }
  }
  m_letter = 0;
  m_negative = m_signed = m_digits = m_point = m_fraction = false;
  m_whole = 0;
}

}  // namespace zarvel
