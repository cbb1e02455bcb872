package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.ConfigSizes;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayDeque;

/**
 * What frame n must show, worked out here and not taken from the library: the
 * grey it clears to and the green triangle, pixel for pixel. Every pixel read
 * is checked.
 */
public final class Oracle {
    /** The clear grey repeats every 101 frames: 100 rising steps, then black. */
    static final int CYCLE = 101;
    private static final float[] GREYS = greyCycle();

    private final ExpectedFrame expected;
    private final int[] tolerance; // red, green, blue, alpha, in 8-bit steps
    // Rows of one colour to compare spans of a frame with: the grey of the last frame checked, and green.
    private ByteBuffer greys;
    private int greysOf;
    private ByteBuffer greens;

    /** subpixelBits: the GL's GL_SUBPIXEL_BITS, which sets how near an edge a pixel may go either way. */
    public Oracle(int width, int height, ConfigSizes config, int subpixelBits) {
        this.expected = new ExpectedFrame(width, height, epsilon(subpixelBits));
        this.tolerance = new int[] {oneStep(config.red()), oneStep(config.green()), oneStep(config.blue()),
            oneStep(config.alpha())};
    }

    /**
     * One step of the GL's subpixel grid: a GL snaps each vertex to it, which
     * moves an edge by less than that, and breaks a tie on the edge by its
     * own rule. GL ES 2.0 asks for at least 4 bits.
     */
    static double epsilon(int subpixelBits) {
        return 1.0 / (1 << Math.max(4, Math.min(subpixelBits, 16)));
    }

    // Single precision, as the renderer keeps it: each frame adds the float
    // nearest 0.01 and a sum past 1.0 falls back to black.
    private static float[] greyCycle() {
        float[] greys = new float[CYCLE];
        float grey = 0.0f;
        for (int i = 0; i < CYCLE; i++) {
            grey += 0.01f;
            if (grey > 1.0f) grey = 0.0f;
            greys[i] = grey;
        }
        return greys;
    }

    /** The clear grey of frame n, counted from 1 as the renderer's frames are. */
    public static float grey(int frame) {
        return GREYS[(frame - 1) % CYCLE];
    }

    /** A channel's grey level read back as 8 bits. */
    static int greyLevel(int frame) {
        return Math.round(grey(frame) * 255.0f);
    }

    // One step of a channel with this many bits, in the 8-bit units glReadPixels gives.
    private static int oneStep(int bits) {
        return bits == 0 ? 0 : (int) Math.ceil(255.0 / ((1 << bits) - 1));
    }

    public int width() {
        return expected.width();
    }

    public int height() {
        return expected.height();
    }

    public ExpectedFrame expectedFrame() {
        return expected;
    }

    /** The whole frame as it should be; a pixel that may go either way shows as its centre lies. */
    public Pixels expected(int frame) {
        Triangle triangle = new Triangle(width(), height());
        int background = Argb.grey(greyLevel(frame));
        return Pixels.of(width(), height(), (x, y) -> triangle.coversPixel(x, y) ? Argb.GREEN : background);
    }

    /** What is wrong in the pixels read of frame n, or null when every one of them is right. */
    public WrongPixels check(int frame, FrameImage observed) {
        int grey = Argb.grey(greyLevel(frame));
        if (!anyWrong(observed, grey)) return null;
        return describe(frame, observed, grey);
    }

    // The frame that passes, each frame: a pass over the pixels read, span by
    // span of a row, compared with a row of the span's colour as bytes (a
    // vectorised compare), one pixel at a time only where they differ or
    // where a centre lies on an edge. Green and grey are the same in RGBA and
    // BGRA order.
    private boolean anyWrong(FrameImage image, int grey) {
        Region r = image.region();
        ByteBuffer bytes = image.bytes();
        ByteBuffer greys = greyRow(grey, r.width());
        ByteBuffer greens = greenRow(r.width());
        int rowBytes = r.width() * 4;
        int row = 0;
        for (int y = r.bottom(); y >= r.top(); y--, row += rowBytes) {
            int left = r.left();
            int right = r.right();
            int possibleFrom = Math.max(left, expected.possibleFrom(y));
            int possibleTo = Math.min(right, expected.possibleTo(y));
            int insideFrom = Math.max(possibleFrom, expected.insideFrom(y));
            int insideTo = Math.min(possibleTo, expected.insideTo(y));
            if (possibleFrom > possibleTo) {
                if (!span(image, row, left, left, right, greys, grey)) return true;
                continue;
            }
            if (!span(image, row, left, left, possibleFrom - 1, greys, grey)
                    || !span(image, row, left, possibleTo + 1, right, greys, grey)) {
                return true;
            }
            if (insideFrom > insideTo) {
                if (!edges(image, row, left, possibleFrom, possibleTo, grey)) return true;
                continue;
            }
            if (!span(image, row, left, insideFrom, insideTo, greens, Argb.GREEN)
                    || !edges(image, row, left, possibleFrom, insideFrom - 1, grey)
                    || !edges(image, row, left, insideTo + 1, possibleTo, grey)) {
                return true;
            }
        }
        return false;
    }

    // Whether pixels from..to of the row whose bytes start at row, its first pixel column left, are all colour.
    private boolean span(FrameImage image, int row, int left, int from, int to, ByteBuffer colours, int colour) {
        ByteBuffer bytes = image.bytes();
        int x = from;
        while (x <= to) {
            int length = (to - x + 1) * 4;
            int at = bytes.slice(row + (x - left) * 4, length).mismatch(colours.slice(0, length));
            if (at < 0) return true;
            x += at / 4;
            if (!within(colour, image.argb(bytes.getInt(row + (x - left) * 4)))) return false;
            x++;
        }
        return true;
    }

    // Whether pixels from..to, whose centres lie on an edge, are each green or grey.
    private boolean edges(FrameImage image, int row, int left, int from, int to, int grey) {
        for (int x = from; x <= to; x++) {
            int argb = image.argb(image.bytes().getInt(row + (x - left) * 4));
            if (!within(grey, argb) && !within(Argb.GREEN, argb)) return false;
        }
        return true;
    }

    private ByteBuffer greyRow(int grey, int width) {
        if (greys == null || greys.capacity() < width * 4 || greysOf != grey) {
            greys = filled(greys, width, grey);
            greysOf = grey;
        }
        return greys;
    }

    private ByteBuffer greenRow(int width) {
        if (greens == null || greens.capacity() < width * 4) greens = filled(greens, width, Argb.GREEN);
        return greens;
    }

    private static ByteBuffer filled(ByteBuffer reuse, int width, int colour) {
        ByteBuffer row = reuse != null && reuse.capacity() >= width * 4 ? reuse
                : ByteBuffer.allocateDirect(width * 4).order(ByteOrder.LITTLE_ENDIAN);
        for (int i = 0; i < width; i++) row.putInt(i * 4, colour);
        return row;
    }

    private boolean wrongAt(FrameImage image, int x, int y, int grey) {
        int argb = image.argb(x, y);
        return switch (expected.kind(x, y)) {
            case INSIDE -> !within(Argb.GREEN, argb);
            case OUTSIDE -> !within(grey, argb);
            case EDGE -> !within(grey, argb) && !within(Argb.GREEN, argb);
        };
    }

    // The wrong pixels grouped into 8-connected regions, the largest named.
    private WrongPixels describe(int frame, FrameImage image, int grey) {
        Region r = image.region();
        boolean[] wrong = new boolean[r.pixels()];
        int all = 0;
        for (int y = r.top(); y <= r.bottom(); y++) {
            for (int x = r.left(); x <= r.right(); x++) {
                if (wrongAt(image, x, y, grey)) {
                    wrong[(y - r.top()) * r.width() + x - r.left()] = true;
                    all++;
                }
            }
        }
        int regions = 0;
        int bestCount = 0;
        Region best = null;
        int bestFirst = -1;
        ArrayDeque<Integer> todo = new ArrayDeque<>();
        for (int start = 0; start < wrong.length; start++) { // reading order: a region's first pixel comes first
            if (!wrong[start]) continue;
            regions++;
            wrong[start] = false;
            todo.add(start);
            int count = 0;
            int left = Integer.MAX_VALUE, right = -1, top = Integer.MAX_VALUE, bottom = -1;
            while (!todo.isEmpty()) {
                int p = todo.poll();
                int px = p % r.width();
                int py = p / r.width();
                count++;
                left = Math.min(left, px);
                right = Math.max(right, px);
                top = Math.min(top, py);
                bottom = Math.max(bottom, py);
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) {
                        int nx = px + dx;
                        int ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= r.width() || ny >= r.height()) continue;
                        int q = ny * r.width() + nx;
                        if (wrong[q]) {
                            wrong[q] = false;
                            todo.add(q);
                        }
                    }
                }
            }
            if (count > bestCount) {
                bestCount = count;
                bestFirst = start;
                best = new Region(r.left() + left, r.top() + top, right - left + 1, bottom - top + 1);
            }
        }
        int x = r.left() + bestFirst % r.width();
        int y = r.top() + bestFirst / r.width();
        return new WrongPixels(frame, all, regions, best, bestCount, x, y, describeExpected(x, y, grey),
                image.argb(x, y));
    }

    private String describeExpected(int x, int y, int grey) {
        String green = "green " + Argb.format(Argb.GREEN);
        String background = "grey " + Argb.format(grey);
        return switch (expected.kind(x, y)) {
            case INSIDE -> green;
            case OUTSIDE -> background;
            case EDGE -> green + " or " + background;
        };
    }

    /**
     * White where a pixel is wrong, black where it is right, and a red frame
     * around the largest region of wrong pixels (wrong is null for none).
     */
    public Pixels difference(Pixels observed, int frame, WrongPixels wrong) {
        int grey = Argb.grey(greyLevel(frame));
        Region box = wrong == null ? null : wrong.region();
        return Pixels.of(observed.width(), observed.height(), (x, y) -> {
            if (box != null && onOutline(box, x, y)) return Argb.RED;
            int argb = observed.argb(x, y);
            boolean right = switch (expected.kind(x, y)) {
                case INSIDE -> within(Argb.GREEN, argb);
                case OUTSIDE -> within(grey, argb);
                case EDGE -> within(grey, argb) || within(Argb.GREEN, argb);
            };
            return right ? Argb.BLACK : Argb.WHITE;
        });
    }

    // A line one pixel outside the region, or on its border where that is off the frame.
    private boolean onOutline(Region box, int x, int y) {
        int left = Math.max(0, box.left() - 1);
        int right = Math.min(width() - 1, box.right() + 1);
        int top = Math.max(0, box.top() - 1);
        int bottom = Math.min(height() - 1, box.bottom() + 1);
        if (x < left || x > right || y < top || y > bottom) return false;
        return x == left || x == right || y == top || y == bottom;
    }

    /** Whether every channel is within one step of its bit depth. */
    public boolean within(int want, int seen) {
        return Math.abs(Argb.red(want) - Argb.red(seen)) <= tolerance[0]
                && Math.abs(Argb.green(want) - Argb.green(seen)) <= tolerance[1]
                && Math.abs(Argb.blue(want) - Argb.blue(seen)) <= tolerance[2]
                && Math.abs(Argb.alpha(want) - Argb.alpha(seen)) <= tolerance[3];
    }

    /** "1", or one per channel when they differ, in 8-bit units. */
    public String describeTolerance() {
        boolean same = tolerance[0] == tolerance[1] && tolerance[1] == tolerance[2] && tolerance[2] == tolerance[3];
        return same ? Integer.toString(tolerance[0])
                    : "(" + tolerance[0] + ", " + tolerance[1] + ", " + tolerance[2] + ", " + tolerance[3] + ")";
    }
}
