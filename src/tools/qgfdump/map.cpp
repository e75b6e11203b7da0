/*   "map" : the rooms and exits of a game as a Graphviz graph   */
#include "tools/qgfdump/map.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tools/qgfdump/dump.h"
#include "tools/qgfdump/symfile.h"
#include "util/memory.h"

// Length of the UTF-8 sequence at s (at most len bytes) and its code
// point, or 0 when no valid sequence of a character from U+00A0 up starts
// there.
static int utf8_char(const unsigned char *s, size_t len, uint32_t *cp) {
  unsigned char c = s[0];
  int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || static_cast<size_t>(n) > len) return 0;
  uint32_t v = c & (0x7F >> n);
  for (int i = 1; i < n; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[i] & 0x3F);
  }
  static const uint32_t least[5] = {0, 0, 0xA0, 0x800, 0x10000};
  if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  if (v == 0xFFFE || v == 0xFFFF) return 0;  // no character of XML
  *cp = v;
  return n;
}

// A DOT string that Graphviz draws as the very text: quotes and
// backslashes escaped (so that no \N, \G, \n... is interpreted), "&" as
// "&amp;" (so that no character reference is), control bytes as the dump
// writes them (\x1B), and characters from U+00A0 up as numeric references:
// a run of valid UTF-8 as its characters, any other byte from 0x80 up as
// the Latin-1 character of its value. The SVG is then always well-formed.
static void dot_text(FILE *out, const char *s) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
  size_t len = strlen(s);
  for (size_t i = 0; i < len; i++) {
    unsigned char c = p[i];
    uint32_t cp = 0;
    int n = c >= 0x80 ? utf8_char(p + i, len - i, &cp) : 0;
    if (n > 0) {
      fprintf(out, "&#%u;", cp);
      i += static_cast<size_t>(n) - 1;
    } else if (c == '"' || c == '\\') {
      fprintf(out, "\\%c", c);
    } else if (c == '&') {
      fputs("&amp;", out);
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      fprintf(out, "\\\\x%02X", c);
    } else if (c >= 0xA0) {
      fprintf(out, "&#%u;", c);
    } else {
      fputc(c, out);
    }
  }
}

static bool is_room(const qgf_image_rec *img, int32_t v) {
  return img->count[0] > 0 && v >= img->first[0] && v < img->first[0] + img->count[0] &&
         v < img->exitmsg_base;
}

static int32_t exit_of(const qgf_image_rec *img, int32_t room, int k) {
  return dump_field(QB_ROOM, room - img->first[0], "path", k);
}

// Directions N S E W NE NW SE SW U D IN OUT SPECIAL: the opposite of each,
// and where its target lies on the page: -1 above, 1 below, 2 to the
// right, -2 to the left, 0 anywhere.
static const int8_t opposite_dir[13] = {1, 0, 3, 2, 7, 6, 5, 4, 9, 8, 11, 10, -1};
static const int8_t page_side[13] = {-1, 1, 2, -2, -1, -1, 1, 1, -1, 1, 0, 0, 0};

// The name of an object as it is written, for a line of a box.
static void object_line(FILE *out, const char *head, int32_t v) {
  char name[256];
  dump_object_name(v, name, sizeof name, true);
  fprintf(out, "\\n%s", head);
  if (name[0] != 0)
    dot_text(out, name);
  else
    fprintf(out, "object %d", v);
}

static void room_node(FILE *out, const qgf_image_rec *img, int32_t v, int32_t start) {
  char name[256];
  dump_object_name(v, name, sizeof name, true);
  fprintf(out, "  r%d [label=\"", v);
  dot_text(out, name);
  const char *l = sym_label(8, v);
  if (l != nullptr) {
    fputs("\\n[", out);
    dot_text(out, l);
    fputc(']', out);
  }
  fprintf(out, "\\nroom %d", v);
  int32_t i = v - img->first[0];
  int32_t light = dump_field(QB_ROOM, i, "light"), key = dump_field(QB_ROOM, i, "key");
  if (light == 1) fputs("\\ndark: needs a light", out);
  if (light > 1) object_line(out, "dark: needs ", light);
  if (key != 0) object_line(out, "key: ", key);
  if (dump_field(QB_ROOM, i, "locked_door") != 0) fputs("\\nlocked door", out);
  fputc('"', out);
  const char *style = v == start ? (light != 0 ? "bold,filled" : "bold") : light != 0 ? "filled" : "";
  if (v == start) fputs(", peripheries=2", out);
  if (style[0] != 0) fprintf(out, strchr(style, ',') ? ", style=\"%s\"" : ", style=%s", style);
  if (light != 0) fputs(", fillcolor=gray85", out);
  fputs("];\n", out);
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

// The label of exit k into room `to`: its direction, and what the room's
// record says of the way in (a key, a locked door). True when it says so.
static bool exit_text(const qgf_image_rec *img, int k, int32_t to, char *buf, size_t size) {
  int32_t i = to - img->first[0];
  bool key = dump_field(QB_ROOM, i, "key") != 0;
  bool door = dump_field(QB_ROOM, i, "locked_door") != 0;
  snprintf(buf, size, "%s%s%s", dump_exit_dir(k), key ? " (key)" : "", door ? " (locked door)" : "");
  return key || door;
}

// Maps with more rooms than this are laid out by sfdp, a force-directed
// layout that takes seconds for the largest game: dot's hierarchical layout
// grows far faster than the map (minutes from about 300 rooms with exits
// in all directions).
static const int32_t MAP_DOT_ROOMS = 200;
// The time dot may take for a map it is given; then the map is drawn by
// sfdp instead.
static const int MAP_DOT_SECONDS = 10;
static const int MAP_SFDP_SECONDS = 60;

// An exit from room a to room b, with the exit back from b when it takes
// the opposite direction: one edge. With compass hints (hinted), dot ranks
// b above a for a way north or up and below for south or down, and ways
// east and west put both rooms on one rank, west to the left.
static void room_edge(FILE *out, const qgf_image_rec *img, int32_t a, int k, int32_t b,
                      bool hinted) {
  int back = opposite_dir[k];
  bool pair = back >= 0 && a != b && exit_of(img, b, back) == a;
  if (pair && b < a) return;  // drawn from b
  char there[80], here[80] = "";
  bool marked = exit_text(img, k, b, there, sizeof there);
  if (pair) marked = exit_text(img, back, a, here, sizeof here) || marked;
  int side = hinted ? page_side[k] : 0;
  // dot draws an edge from its tail down (or right, on one rank) to its head.
  bool flip = side == -1 || side == -2;
  int32_t tail = flip ? b : a, head = flip ? a : b;
  // Each direction stands at the room it leads from. Labels at the ends
  // take no part in the layout, so they neither slow it down nor upset
  // the routing of edges within a rank.
  fprintf(out, "  r%d -> r%d [%s=\"%s\"", tail, head, flip ? "headlabel" : "taillabel", there);
  if (pair) fprintf(out, ", %s=\"%s\"", flip ? "taillabel" : "headlabel", here);
  if (pair)
    fputs(", dir=both", out);
  else if (flip)
    fputs(", dir=back", out);
  if (marked) fputs(", style=bold", out);
  fputs("];\n", out);
  if ((side == 2 || side == -2) && a != b) fprintf(out, "  {rank=same; r%d; r%d;}\n", a, b);
}

// The graph; a map too large for dot's layout names sfdp as its layout and
// says so in a heading.
static void write_graph(FILE *out, const qgf_image_rec *img) {
  dump_use(img);
  bool large = img->count[0] > MAP_DOT_ROOMS;
  int32_t start = dump_field(QB_GAMEINFO, 0, "start_room");
  fputs("digraph map {\n  node [shape=box];\n", out);
  // The ranking that takes "rank=same" as a constraint among the others:
  // the older one fails to route edges around such groups in large maps.
  if (!large) fputs("  newrank=true;\n", out);
  if (large)
    fprintf(out,
            "  graph [layout=sfdp, overlap=false, labelloc=t, label=\"layout bounded: %d rooms, "
            "more than %d; drawn by sfdp, without compass order\"];\n",
            img->count[0], MAP_DOT_ROOMS);
  for (int32_t i = 0; i < img->count[0]; i++) room_node(out, img, img->first[0] + i, start);
  if (is_room(img, start)) fprintf(out, "  start [shape=point];\n  start -> r%d;\n", start);
  // Targets other than rooms get one node each, the first time they are
  // met; exit values are 16-bit.
  uint8_t *seen = static_cast<uint8_t *>(rmalloc_table(65536));
  memset(seen, 0, 65536);
  for (int32_t i = 0; i < img->count[0]; i++) {
    int32_t room = img->first[0] + i;
    for (int k = 0; k < 13; k++) {
      int32_t e = exit_of(img, room, k);
      if (e == 0) continue;
      if (is_room(img, e)) {
        room_edge(out, img, room, k, e, !large);
        continue;
      }
      char id[32];
      target_id(img, e, id, sizeof id);
      if (!seen[(e + 32768) & 0xFFFF]) {
        seen[(e + 32768) & 0xFFFF] = 1;
        target_node(out, img, e, id);
      }
      const char *style = e < 0 ? ", style=dotted" : e >= img->exitmsg_base ? ", style=dashed" : "";
      fprintf(out, "  r%d -> %s [label=\"%s\"%s];\n", room, id, dump_exit_dir(k), style);
    }
  }
  r_free(seen);
  fputs("}\n", out);
}

int map_dot(FILE *out, const qgf_image_rec *img) {
  write_graph(out, img);
  return 0;
}

/* ------------------------------------------------------------------ */
/* Drawing by Graphviz                                                  */

// The child running now, for the signal handler: a signal that would end
// qgfdump goes to it too, so that no layout outlives us.
static volatile pid_t layout_pid = 0;
static volatile sig_atomic_t caught_signal = 0;
static const int forwarded[3] = {SIGTERM, SIGINT, SIGHUP};

static void forward_signal(int sig) {
  caught_signal = sig;
  pid_t pid = layout_pid;
  if (pid > 0) kill(pid, sig);
}

struct buffer_rec {
  char *data;
  size_t len, cap;
};

static void buffer_add(buffer_rec *b, const char *p, size_t n) {
  if (b->len + n > b->cap) {
    while (b->len + n > b->cap) b->cap = b->cap ? 2 * b->cap : 65536;
    b->data = static_cast<char *>(rrealloc_table(b->data, b->cap));
  }
  memcpy(b->data + b->len, p, n);
  b->len += n;
}

static double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

enum layout_result { L_DONE, L_FAILED, L_TIMEOUT, L_NO_DOT, L_SIGNAL };

// Runs Graphviz's dot with argv on the graph, its SVG into svg, within
// `seconds`. The program is started directly (no shell); a pipe closed on
// exec carries the error of a failed exec back (*err). The child is killed
// and reaped on every way out: a time-out, a signal, a failed write.
static layout_result run_layout(char *const argv[], const buffer_rec *graph, buffer_rec *svg,
                                int seconds, int *err) {
  int in[2], outp[2], report[2];
  *err = 0;
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(outp, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
    *err = errno;
    return L_FAILED;
  }
  sigset_t block, old;
  sigemptyset(&block);
  for (int s : forwarded) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &old);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // The layout ends with us, however we end.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (int s : forwarded) signal(s, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (dup2(in[0], 0) < 0 || dup2(outp[1], 1) < 0) _exit(127);
    execvp(argv[0], argv);
    int e = errno;
    ssize_t w = write(report[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  if (pid < 0) *err = errno;
  layout_pid = pid > 0 ? pid : 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  close(in[0]);
  close(outp[1]);
  close(report[1]);
  if (pid < 0) {
    close(in[1]);
    close(outp[0]);
    close(report[0]);
    return L_FAILED;
  }
  int e = 0;
  ssize_t got;
  do got = read(report[0], &e, sizeof e);
  while (got < 0 && errno == EINTR && caught_signal == 0);
  close(report[0]);
  bool exec_failed = got == static_cast<ssize_t>(sizeof e);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  int to_fd = exec_failed ? -1 : in[1], from_fd = exec_failed ? -1 : outp[0];
  if (exec_failed) {
    close(in[1]);
    close(outp[0]);
  }
  size_t sent = 0;
  bool write_failed = false, timed_out = false;
  double deadline = now_seconds() + seconds;
  char chunk[65536];
  while ((to_fd >= 0 || from_fd >= 0) && caught_signal == 0) {
    double left = deadline - now_seconds();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    struct pollfd fds[2];
    int n = 0;
    if (to_fd >= 0) fds[n++] = {to_fd, POLLOUT, 0};
    if (from_fd >= 0) fds[n++] = {from_fd, POLLIN, 0};
    int r = poll(fds, static_cast<nfds_t>(n), static_cast<int>(left * 1000) + 1);
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    for (int i = 0; i < n; i++) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == to_fd) {
        ssize_t w = write(to_fd, graph->data + sent, graph->len - sent);
        if (w > 0) sent += static_cast<size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == graph->len) {
          write_failed = sent < graph->len;
          close(to_fd);
          to_fd = -1;
        }
      } else {
        ssize_t w = read(from_fd, chunk, sizeof chunk);
        if (w > 0) buffer_add(svg, chunk, static_cast<size_t>(w));
        if (w == 0 || (w < 0 && errno != EINTR && errno != EAGAIN)) {
          close(from_fd);
          from_fd = -1;
        }
      }
    }
  }
  if (to_fd >= 0) close(to_fd);
  if (from_fd >= 0) close(from_fd);
  // Its output ended: it has only to exit, within the same time.
  int status = 0;
  pid_t done = 0;
  while (!timed_out && caught_signal == 0 && done == 0) {
    done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) done = 0;
    if (done == 0 && now_seconds() >= deadline) timed_out = true;
    if (done == 0 && !timed_out) {
      struct timespec pause = {0, 5000000};
      nanosleep(&pause, nullptr);
    }
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  layout_pid = 0;
  if (caught_signal != 0) return L_SIGNAL;
  if (exec_failed) {
    *err = e;
    return L_NO_DOT;
  }
  if (timed_out) return L_TIMEOUT;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || write_failed) return L_FAILED;
  return L_DONE;
}

// The map as SVG: dot's layout with compass hints, or sfdp's for a large
// map or one that dot does not lay out in MAP_DOT_SECONDS; the drawing
// says when a bound was applied. The SVG is written only when complete.
int map_svg(FILE *out, const qgf_image_rec *img) {
  buffer_rec graph = {nullptr, 0, 0}, svg = {nullptr, 0, 0};
  {
    char *text = nullptr;
    size_t len = 0;
    FILE *g = open_memstream(&text, &len);
    if (g == nullptr) {
      fprintf(stderr, "qgfdump: cannot run dot: %s\n", strerror(errno));
      return 1;
    }
    write_graph(g, img);
    fclose(g);
    buffer_add(&graph, text, len);
    free(text);
  }
  struct sigaction sa, saved[3];
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = forward_signal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < 3; i++) sigaction(forwarded[i], &sa, &saved[i]);
  // A layout that stops reading early must not kill us with SIGPIPE.
  void (*old_pipe)(int) = signal(SIGPIPE, SIG_IGN);
  char dot[] = "dot", tsvg[] = "-Tsvg", ksfdp[] = "-Ksfdp", overlap[] = "-Goverlap=false",
       loc[] = "-Glabelloc=t";
  char label[160];
  snprintf(label, sizeof label,
           "-Glabel=layout bounded: dot took more than %d s; drawn by sfdp, without compass order",
           MAP_DOT_SECONDS);
  char *const by_dot[] = {dot, tsvg, nullptr};
  char *const by_sfdp[] = {dot, tsvg, ksfdp, overlap, loc, label, nullptr};
  int err = 0;
  bool large = img->count[0] > MAP_DOT_ROOMS;
  layout_result r =
      run_layout(by_dot, &graph, &svg, large ? MAP_SFDP_SECONDS : MAP_DOT_SECONDS, &err);
  if (r == L_TIMEOUT && !large) {
    svg.len = 0;
    r = run_layout(by_sfdp, &graph, &svg, MAP_SFDP_SECONDS, &err);
  }
  signal(SIGPIPE, old_pipe);
  for (int i = 0; i < 3; i++) sigaction(forwarded[i], &saved[i], nullptr);
  if (caught_signal != 0) {
    // Ended as the signal would have ended us, with dot gone.
    signal(caught_signal, SIG_DFL);
    raise(caught_signal);
  }
  int rc = 1;
  if (r == L_SIGNAL) {
    fprintf(stderr, "qgfdump: ended by a signal\n");
  } else if (r == L_NO_DOT) {
    fprintf(stderr, "qgfdump: cannot run dot (Graphviz): %s\n", strerror(err));
  } else if (r == L_TIMEOUT) {
    fprintf(stderr, "qgfdump: dot did not draw the map within %d seconds\n", MAP_SFDP_SECONDS);
  } else if (r == L_FAILED && err != 0) {
    fprintf(stderr, "qgfdump: cannot run dot: %s\n", strerror(err));
  } else if (r == L_FAILED) {
    fprintf(stderr, "qgfdump: dot failed to draw the map\n");
  } else {
    fwrite(svg.data, 1, svg.len, out);
    rc = 0;
  }
  r_free(graph.data);
  r_free(svg.data);
  return rc;
}
