/* The floor for start-up: a minimal static C program that does what the editor does before its
 * first key (open and lock the file, read the record, draw page 1 in one write, read one key in
 * key mode) and nothing else. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

/* Record offsets such as 2 and 6 are not multiples of four, so the bytes are copied out rather
   than read through a float pointer. They are taken in the machine's own byte order. */
static double real_at(const unsigned char* record, int offset) {
  float value;
  memcpy(&value, record + offset, sizeof value);
  return (double)value;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    return 1;
  }
  /* The descriptor stays open until exit, and the lock with it. LOCK_NB makes a file held
     elsewhere fail at once with 99 instead of waiting. */
  int fd = open(argv[1], O_RDWR);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return 99;
  }
  unsigned char record[1206];
  if (pread(fd, record, sizeof record, 0) != (ssize_t)sizeof record) {
    return 99;
  }
  /* The two paths start at 26 and 226 and have 200 bytes each. Ending them at 225 and 425 keeps %s
     from running on into the bytes after them. */
  record[225] = 0;
  record[425] = 0;
  char page[2048];
  /* The count is stored low byte first and is signed: bytes 25 and 0 print 25, bytes 255 and 255
     print -1. */
  int length = snprintf(
      page, sizeof page,
      "\033[2J\033[H\n\nYour previous ZUNO configuration is this:\n\n"
      "A) Users listed: %d\n"
      "B) Points given for each KB uploaded: %.1f\n"
      "C) Points taken for each KB downloaded: %.1f\n"
      "D) Points given for each call to BBS: %.1f\n"
      "E) Points given for each file uploaded: %.1f\n"
      "F) Points taken for each file downloaded: %.1f\n"
      "G) Points given for each written message: %.1f\n"
      "H) BBBS user file: %s\n"
      "I) Bulletin name: %s\n"
      "\n\nPress letters A-I to change, 0 to abort, enter to save or any other key\n"
      "to display next page.\n",
      (short)(record[0] | record[1] << 8), real_at(record, 2), real_at(record, 6),
      real_at(record, 10), real_at(record, 14), real_at(record, 18), real_at(record, 22),
      (const char*)record + 26, (const char*)record + 226);
  if (write(1, page, (size_t)length) != length) {
    return 99;
  }
  struct termios saved;
  struct termios key_mode;
  /* This fails when standard input is not a terminal; the mode is then neither changed nor
     restored. */
  int terminal = tcgetattr(0, &saved) == 0;
  if (terminal) {
    key_mode = saved;
    /* Without ICANON a key arrives before Enter is pressed, and without ICRNL Enter itself arrives
       as a carriage return. */
    key_mode.c_lflag &= (tcflag_t) ~(ICANON | ECHO);
    key_mode.c_iflag &= (tcflag_t)~ICRNL;
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &key_mode);
  }
  char key;
  ssize_t got = read(0, &key, 1);
  if (terminal) {
    tcsetattr(0, TCSANOW, &saved);
  }
  (void)got;
  /* Clear, home and colour reset take 4 + 3 + 4 = 11 bytes, so the string's closing null is not
     sent. */
  if (write(1, "\033[2J\033[H\033[0m", 11) != 11) {
    return 99;
  }
  return 3;
}
