/*   "map" : the rooms and exits of a game as a Graphviz graph   */
#include "tools/qgfdump/map.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "tools/qgfdump/dump.h"
#include "tools/qgfdump/symfile.h"
#include "util/memory.h"

// A DOT string: quotes and backslashes escaped, control bytes as blanks,
// bytes above 127 as character references, so that any game text is safe.
static void dot_text(FILE *out, const char *s) {
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; p++) {
    if (*p == '"' || *p == '\\')
      fprintf(out, "\\%c", *p);
    else if (*p < 0x20 || *p == 0x7F)
      fputc(' ', out);
    else if (*p >= 0x80)
      fprintf(out, "&#%d;", *p);
    else
      fputc(*p, out);
  }
}

static bool is_room(const qgf_image_rec *img, int32_t v) {
  return img->count[0] > 0 && v >= img->first[0] && v < img->first[0] + img->count[0];
}

static void room_node(FILE *out, int32_t v, int32_t start) {
  char name[256];
  dump_object_name(v, name, sizeof name);
  fprintf(out, "  r%d [label=\"", v);
  dot_text(out, name);
  const char *l = sym_label(8, v);
  if (l != nullptr) {
    fputs("\\n[", out);
    dot_text(out, l);
    fputc(']', out);
  }
  fprintf(out, "\\nroom %d\"%s];\n", v, v == start ? ", peripheries=2, style=bold" : "");
}

// Nodes for exit targets that are not rooms: a message, a verb, an object.
static void target_node(FILE *out, const qgf_image_rec *img, int32_t e, const char *id) {
  char what[600];
  dump_exit_show(e, what, sizeof what);
  const char *shape = e < 0 ? "diamond" : e >= img->exitmsg_base ? "note" : "ellipse";
  fprintf(out, "  %s [shape=%s, label=\"", id, shape);
  dot_text(out, what);
  fputs("\"];\n", out);
}

static void target_id(const qgf_image_rec *img, int32_t e, char *id, size_t size) {
  if (e < 0)
    snprintf(id, size, "v%d", -e);
  else if (e >= img->exitmsg_base)
    snprintf(id, size, "m%d", e - img->exitmsg_base);
  else if (is_room(img, e))
    snprintf(id, size, "r%d", e);
  else
    snprintf(id, size, "o%d", e);
}

int map_dot(FILE *out, const qgf_image_rec *img) {
  dump_use(img);
  int32_t start = dump_field(QB_GAMEINFO, 0, "start_room");
  fputs("digraph map {\n  node [shape=box];\n", out);
  for (int32_t i = 0; i < img->count[0]; i++) room_node(out, img->first[0] + i, start);
  if (is_room(img, start)) fprintf(out, "  start [shape=point];\n  start -> r%d;\n", start);
  // Targets other than rooms get one node each, the first time they are
  // met; exit values are 16-bit.
  uint8_t *seen = static_cast<uint8_t *>(rmalloc_table(65536));
  memset(seen, 0, 65536);
  for (int32_t i = 0; i < img->count[0]; i++) {
    int32_t room = img->first[0] + i;
    for (int k = 0; k < 13; k++) {
      int32_t e = dump_field(QB_ROOM, i, "path", k);
      if (e == 0) continue;
      char id[32];
      target_id(img, e, id, sizeof id);
      if (!is_room(img, e) && !seen[(e + 32768) & 0xFFFF]) {
        seen[(e + 32768) & 0xFFFF] = 1;
        target_node(out, img, e, id);
      }
      const char *style = e < 0 ? ", style=dotted" : e >= img->exitmsg_base ? ", style=dashed" : "";
      fprintf(out, "  r%d -> %s [label=\"%s\"%s];\n", room, id, dump_exit_dir(k), style);
    }
  }
  r_free(seen);
  fputs("}\n", out);
  return 0;
}

// dot reads the graph from a pipe and writes the SVG to our standard
// output. The program is started directly (no shell); a second pipe, closed
// on exec, carries the error of a failed exec back.
int map_svg(FILE *out, const qgf_image_rec *img) {
  int in[2], report[2];
  fflush(out);
  if (pipe(in) != 0 || pipe2(report, O_CLOEXEC) != 0) {
    fprintf(stderr, "qgfdump: cannot run dot: %s\n", strerror(errno));
    return 1;
  }
  pid_t pid = fork();
  if (pid < 0) {
    fprintf(stderr, "qgfdump: cannot run dot: %s\n", strerror(errno));
    return 1;
  }
  if (pid == 0) {
    close(in[1]);
    close(report[0]);
    if (dup2(in[0], 0) < 0 || dup2(fileno(out), 1) < 0) _exit(127);
    close(in[0]);
    char *const argv[] = {const_cast<char *>("dot"), const_cast<char *>("-Tsvg"), nullptr};
    execvp("dot", argv);
    int err = errno;
    ssize_t w = write(report[1], &err, sizeof err);
    (void)w;
    _exit(127);
  }
  close(in[0]);
  close(report[1]);
  int err = 0;
  ssize_t got;
  do got = read(report[0], &err, sizeof err);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  bool exec_failed = got == static_cast<ssize_t>(sizeof err);
  // A dot that stops reading early must not kill us with SIGPIPE.
  void (*old)(int) = signal(SIGPIPE, SIG_IGN);
  FILE *graph = fdopen(in[1], "w");
  bool write_failed = graph == nullptr;
  if (graph != nullptr) {
    if (!exec_failed) map_dot(graph, img);
    write_failed = fclose(graph) != 0 && !exec_failed;
  } else {
    close(in[1]);
  }
  signal(SIGPIPE, old);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (exec_failed) {
    fprintf(stderr, "qgfdump: cannot run dot (Graphviz): %s\n", strerror(err));
    return 1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || write_failed) {
    fprintf(stderr, "qgfdump: dot failed to draw the map\n");
    return 1;
  }
  return 0;
}
