package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.Triangle;
import java.awt.image.BufferedImage;
import java.util.List;
import java.util.TreeSet;

/** What a display server shows of a window, read from its own capture of the screen. */
final class ScreenImages {
    private ScreenImages() {}

    /** Where a window is on the screen. */
    record Rect(int x, int y, int width, int height) {}

    /**
     * Green covers the screen where the library's triangle lands in the
     * window, give or take its edge pixels, and nowhere else; the rest of the
     * window is grey, of one level or two if the screen was read mid-frame.
     */
    static void assertTriangleCentredOnGrey(BufferedImage screen, Rect window) {
        Triangle triangle = new Triangle(window.width(), window.height());
        int wrong = 0;
        int greens = 0;
        int[] box = {Integer.MAX_VALUE, Integer.MAX_VALUE, -1, -1};
        int[] expectedBox = {Integer.MAX_VALUE, Integer.MAX_VALUE, -1, -1};
        TreeSet<Integer> greys = new TreeSet<>();
        for (int y = 0; y < screen.getHeight(); y++) {
            for (int x = 0; x < screen.getWidth(); x++) {
                int argb = screen.getRGB(x, y);
                boolean green = argb == Argb.GREEN;
                int wx = x - window.x();
                int wy = y - window.y();
                boolean inWindow = wx >= 0 && wy >= 0 && wx < window.width() && wy < window.height();
                boolean covered = inWindow && triangle.coversPixel(wx, wy);
                if (green) {
                    greens++;
                    extend(box, x, y);
                }
                if (covered) extend(expectedBox, x, y);
                if (green != covered) wrong++;
                if (inWindow && !green) {
                    assertTrue(Argb.red(argb) == Argb.green(argb) && Argb.green(argb) == Argb.blue(argb),
                            "expected grey or green, observed " + Argb.format(argb) + " at (" + x + ", " + y
                                    + ") in the window at " + window);
                    greys.add(Argb.red(argb));
                }
            }
        }
        String where = "the window at " + window + ": green bounds (x, y, x, y) " + List.of(box[0], box[1], box[2], box[3])
                + ", the triangle's " + List.of(expectedBox[0], expectedBox[1], expectedBox[2], expectedBox[3]);
        assertTrue(greens > 0, "no green on the screen; " + where);
        for (int i = 0; i < 4; i++) {
            assertTrue(Math.abs(box[i] - expectedBox[i]) <= 1, "the triangle is off: " + where);
        }
        // Edge pixels may go either way; a shifted or misshapen triangle gets many more wrong.
        int edgePixels = (int) Math.ceil(window.width() / 2.0 + 2 * Math.hypot(window.width() / 4.0, window.height() / 2.0));
        assertTrue(wrong <= edgePixels, wrong + " pixels differ from the triangle, more than its " + edgePixels
                + " edge pixels; " + where);
        assertTrue(greys.size() <= 2, "grey levels in the window: " + greys + "; " + where);
        for (int grey : greys) {
            assertTrue(isOracleGrey(grey), "grey level " + grey + " is none the oracle gives a frame; " + where);
        }
    }

    private static void extend(int[] box, int x, int y) {
        box[0] = Math.min(box[0], x);
        box[1] = Math.min(box[1], y);
        box[2] = Math.max(box[2], x);
        box[3] = Math.max(box[3], y);
    }

    private static boolean isOracleGrey(int level) {
        for (int frame = 1; frame <= 101; frame++) {
            if (Math.abs(Math.round(Oracle.grey(frame) * 255.0f) - level) <= 1) return true;
        }
        return false;
    }
}
